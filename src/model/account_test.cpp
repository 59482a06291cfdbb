#include "model/account.h"

#include <gtest/gtest.h>

namespace tallyfox::model {
namespace {

TEST(AccountType, EachWordAndWhatItMeans) {
  struct Case {
    const char* word;
    AccountType type;
    bool creditNormal, income, profitAndLoss;
  };
  const Case kCases[] = {
      {"asset", AccountType::kAsset, false, false, false},
      {"liability", AccountType::kLiability, true, false, false},
      {"equity", AccountType::kEquity, true, false, false},
      {"income", AccountType::kIncome, true, true, true},
      {"cogs", AccountType::kCogs, false, false, true},
      {"expense", AccountType::kExpense, false, false, true},
      {"other_income", AccountType::kOtherIncome, true, true, true},
      {"other_expense", AccountType::kOtherExpense, false, false, true},
  };
  ASSERT_EQ(std::size(kCases), kAccountTypes.size());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(toText(c.type), c.word);
    EXPECT_EQ(parseAccountType(c.word), c.type);
    EXPECT_TRUE(isAccountType(c.word));
    EXPECT_EQ(isCreditNormal(c.type), c.creditNormal);
    EXPECT_EQ(isIncome(c.type), c.income);
    EXPECT_EQ(isProfitAndLoss(c.type), c.profitAndLoss);
    EXPECT_EQ(isCreditNormal(c.word), c.creditNormal);
    EXPECT_EQ(isIncome(c.word), c.income);
    EXPECT_EQ(isProfitAndLoss(c.word), c.profitAndLoss);
  }
}

TEST(AccountType, OtherWordsAreNoTypeAndMeanNothing) {
  const char* kWords[] = {"", "Asset", "INCOME", "income ", "other income", "revenue"};
  for (const char* word : kWords) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(parseAccountType(word).has_value());
    EXPECT_FALSE(isAccountType(word));
    EXPECT_FALSE(isCreditNormal(word)) << "an unknown word is debit-normal";
    EXPECT_FALSE(isIncome(word));
    EXPECT_FALSE(isProfitAndLoss(word));
  }
}

}  // namespace
}  // namespace tallyfox::model
