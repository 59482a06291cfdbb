#include "csvparse/statement.h"

#include <gtest/gtest.h>

#include "csvparse/chase.h"

namespace tallyfox::csvparse {
namespace {

constexpr std::string_view kHeader = "Details,Posting Date,Description,Amount,Type,Balance\n";

// Two movements share the earliest day: the one made first is the file's first row of that day
// when it runs oldest first, and its last when it runs newest first.
TEST(OpeningBalance, TakesTheEarliestMovementInEitherFileOrder) {
  struct Case {
    const char* name;
    const char* rows;
    std::optional<int64_t> opening;
  };
  const Case kCases[] = {
      {"oldest first",
       "CREDIT,01/02/2026,DEPOSIT,500.00,ACH,1500.00\n"
       "DEBIT,01/02/2026,COFFEE,-4.50,CARD,1495.50\n"
       "DEBIT,01/05/2026,RENT,-1000.00,ACH,495.50\n",
       100000},
      {"newest first",
       "DEBIT,01/05/2026,RENT,-1000.00,ACH,495.50\n"
       "DEBIT,01/02/2026,COFFEE,-4.50,CARD,1495.50\n"
       "CREDIT,01/02/2026,DEPOSIT,500.00,ACH,1500.00\n",
       100000},
      {"overdrawn before the statement", "DEBIT,01/02/2026,FEE,-35.00,FEE,-135.00\n", -10000},
      {"one row without its balance",
       "CREDIT,01/02/2026,DEPOSIT,500.00,ACH,1500.00\n"
       "DEBIT,01/03/2026,COFFEE,-4.50,CARD,\n"
       "DEBIT,01/05/2026,RENT,-1000.00,ACH,495.50\n",
       std::nullopt},
      {"no rows", "", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto rows = ParseChaseChecking(std::string(kHeader) + c.rows);
    ASSERT_TRUE(rows.has_value()) << rows.error().message;
    EXPECT_EQ(openingBalance(*rows), c.opening);
  }
}

}  // namespace
}  // namespace tallyfox::csvparse
