/*
 * Tests ParseStripePayout on whole CSV texts. The first test feeds one file that covers every
 * accepted cell shape, plus a header-only file. The second uses an export whose date column is
 * named for UTC and which carries a currency column. The third runs a table of bad files and
 * checks that each one fails with the exact message of its first fault. payoutFile puts the
 * standard header in front of the data rows.
 */
#include "csvparse/stripe.h"

#include <gtest/gtest.h>

namespace tallyfox::csvparse {
namespace {

using Rows = std::vector<ParsedTransaction>;

// The names are quoted, and balance_transaction_id is an extra column no parser requires.
// reporting_category comes before description, which fixes the cell order of every row written
// below.
constexpr std::string_view kHeader =
    "\"balance_transaction_id\",\"available_on\",\"gross\",\"fee\",\"net\","
    "\"reporting_category\",\"description\"\n";

std::string payoutFile(std::string_view rows) { return std::string(kHeader) + std::string(rows); }

TEST(ParseStripePayout, KeepsGrossFeeNetAndCategoryOfEveryRow) {
  // The rows cover a time of day that is dropped, a padded description and category that are
  // trimmed, an empty description, and a month-first slashed date. They also cover net differing
  // from gross minus fee, a quoted description containing a comma, and an amount written with an
  // exponent.
  auto rows = ParseStripePayout(
      payoutFile("txn_1,2024-01-05 02:00:00,100.00,3.20,96.80, charge ,  Order 17 \n"
                 "txn_2,2024-01-06,-0.77,0.00,-0.77,refund,\n"
                 "txn_3,01/07/2024,61.83,0,61.83,risk_reserved_funds,Reserved Funds\n"
                 "txn_4,2024-01-08,10.00,1.00,5.00,charge,net is not checked\n"
                 "po_1,2024-01-09,-165.86,0.00,-165.86,payout,\"STRIPE PAYOUT, EUR\"\n"
                 "txn_5,2024-01-10,1E2,0,100.00,charge,exponent in gross\n"));
  ASSERT_TRUE(rows.has_value()) << rows.error().message;
  // The positional initializers follow ParsedTransaction's field order: date, description, amount
  // (the net), gross, fee, category. For example, "96.80", "100.00" and "3.20" become 9680, 10000
  // and 320.
  EXPECT_EQ(*rows, (Rows{
                       {"2024-01-05", "Order 17", 9680, 10000, 320, "charge"},
                       {"2024-01-06", "", -77, -77, 0, "refund"},
                       {"2024-01-07", "Reserved Funds", 6183, 6183, 0, "risk_reserved_funds"},
                       {"2024-01-08", "net is not checked", 500, 1000, 100, "charge"},
                       {"2024-01-09", "STRIPE PAYOUT, EUR", -16586, -16586, 0, "payout"},
                       {.date = "2024-01-10",
                        .description = "exponent in gross",
                        .amount = 10000,
                        .gross = 10000,
                        .category = "charge",
                        .exponent = true},
                   }));
  // A header with no records parses to an empty list.
  auto headerOnly = ParseStripePayout(kHeader);
  ASSERT_TRUE(headerOnly.has_value()) << headerOnly.error().message;
  EXPECT_TRUE(headerOnly->empty());
}

// The export that names its times in UTC, with the currency of each row.
TEST(ParseStripePayout, ReadsUtcDatesAndTheCurrency) {
  // The date comes from available_on_utc, not created_utc, and its midnight time is dropped; the
  // padded " CHF " is read as "chf".
  auto rows = ParseStripePayout(
      "created_utc,available_on_utc,currency,gross,fee,net,reporting_category,description\n"
      "2025-01-02 16:31:18,2025-01-07 00:00:00, CHF ,102.00,2.95,99.05,charge,Voucher\n");
  ASSERT_TRUE(rows.has_value()) << rows.error().message;
  // Here 102.00, 2.95 and 99.05 become gross 10200, fee 295 and amount 9905.
  EXPECT_EQ(*rows, (Rows{{"2025-01-07", "Voucher", 9905, 10200, 295, "charge", "chf"}}));
}

TEST(ParseStripePayout, FailsWithTheFirstFault) {
  struct Case {
    const char* name;
    std::string file;
    const char* message;
  };
  const Case kCases[] = {
      {"empty file", "", "reading header: EOF"},
      {"no available_on", "created_utc,gross,fee,net,description,reporting_category\n",
       "missing 'available_on' column"},
      {"no gross", "available_on,Amount,fee,net,description,reporting_category\n",
       "missing 'gross' column"},
      {"no fee", "available_on,gross,Fee,net,description,reporting_category\n",
       "missing 'fee' column"},
      {"no net", "available_on,gross,fee,description,reporting_category\n", "missing 'net' column"},
      {"no description", "available_on,gross,fee,net,reporting_category\n",
       "missing 'description' column"},
      {"no reporting_category", "available_on,gross,fee,net,description\n",
       "missing 'reporting_category' column"},
      {"payments export", "id,description,created,amount,fee\n", "missing 'available_on' column"},
      {"bad date", payoutFile("t,2024-01-05T02:00:00Z,1,0,1,charge,x\n"),
       R"(parsing date "2024-01-05T02:00:00Z": unrecognized date format: 2024-01-05T02:00:00Z)"},
      {"bad gross", payoutFile("t,2024-01-05,1 00,0,1,charge,x\n"),
       R"(parsing gross "1 00": invalid number "1 00")"},
      {"bad fee", payoutFile("t,2024-01-05,1,,1,charge,x\n"),
       R"(parsing fee "": invalid number "")"},
      {"bad net", payoutFile("t,2024-01-05,1,0,inf,charge,x\n"),
       R"(parsing net "inf": "inf" is not a finite number)"},
      {"gross read before fee and net", payoutFile("t,2024-01-05,x,y,z,charge,x\n"),
       R"(parsing gross "x": invalid number "x")"},
      {"record ends before the description", payoutFile("t,2024-01-05,1,0,1,charge\n"),
       R"(line 2: record has no "description" cell (it ends before column 7))"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto rows = ParseStripePayout(c.file);
    // This asserts rather than expects, because error() is read on the next line and needs a
    // failed result.
    ASSERT_FALSE(rows.has_value());
    EXPECT_EQ(rows.error().message, c.message);
  }
}

}  // namespace
}  // namespace tallyfox::csvparse
