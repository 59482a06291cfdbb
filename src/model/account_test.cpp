/*
 * Checks that each account type's word, enum value and three classification tests agree in both
 * their enum and stored-word forms, and that any other word is no type and reads as debit-normal,
 * not income and not profit-and-loss. It also checks that a ledger row's directly appended JSON
 * text equals encoding its built JSON value, across memos that need escaping or hold bad bytes.
 */
#include "model/account.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "util/json_writer.h"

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
  // Keeps the table in step with kAccountTypes: a ninth type added without a case here fails this
  // assertion instead of going untested.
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
  // Near misses (capitals, a trailing space, a space for the underscore, the empty word) must all
  // fail, since matching is exact and case-sensitive.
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

TEST(LedgerRowJSON, AppendedTextIsTheOneEncodingOfTheRecord) {
  struct Case {
    const char* name;
    std::string memo;
  };
  const Case kCases[] = {
      {"plain", "RENT PAYMENT 03/01"},
      {"empty", ""},
      {"quote and backslash", "say \"hi\" \\ there"},
      {"characters escaped for pages", "<b> & </b>"},
      {"line and paragraph separators", "a\u2028b\u2029c"},
      {"control characters and delete", "tab\there\x01\x7f"},
      {"accents", "Caf\u00e9 cr\u00e8me"},
      {"invalid UTF-8", std::string("bad \xff\xfe end")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A debit past 32 bits, a negative entry id and a negative balance check that both paths write
    // the same digits and signs; the memo fills both memo fields.
    const LedgerRow row{7, -3, "2026-01-05", c.memo, c.memo, 123456789012, 0, -5, "cleared"};
    // The non-empty prefix shows that appendJSON adds to what the string holds instead of
    // replacing it.
    std::string appended = "prefix";
    appendJSON(appended, row);
    EXPECT_EQ(appended, "prefix" + util::encodeJSON(toJSON(row)));
  }
}

}  // namespace
}  // namespace tallyfox::model
