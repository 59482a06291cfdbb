/*
 * Tests of the Chase checking and credit-card parsers, called through their public functions. Each
 * test compares whole ParsedTransaction vectors or exact error messages. The Parser alias lets one
 * case table mix both parsers.
 */
#include "csvparse/chase.h"

#include <gtest/gtest.h>

namespace tallyfox::csvparse {
namespace {

using Rows = std::vector<ParsedTransaction>;
using Parser = Result<Rows> (*)(std::string_view);

// Row 1 has its description trimmed and its M/D/YYYY date written as ISO, and its balance of
// 1200.00 becomes 120000 cents. Row 2 has a quoted comma, a dollar sign and a thousands separator,
// and its extra trailing field is accepted. Row 3 has an ISO date and the padded amount " 0.00 "
// reads as 0.
TEST(ParseChaseChecking, ReadsRowsInFileOrderWithSignsAsWritten) {
  const char* kFile =
      "Details,Posting Date,Description,Amount,Type,Balance,Check or Slip #\n"
      "DEBIT,10/13/2026,  NETFLIX.COM 866-579-7172 CA ,-15.49,DEBIT_CARD,1200.00,\n"
      "CREDIT,1/2/2026,\"ACME, PAYROLL\",\"$3,000.00\",ACH_CREDIT,1227.48,,\n"
      "DEBIT,2026-10-01,FEE WAIVED, 0.00 ,FEE,1227.48,\n";
  auto rows = ParseChaseChecking(kFile);
  ASSERT_TRUE(rows.has_value()) << rows.error().message;
  EXPECT_EQ(
      *rows,
      (Rows{{.date = "2026-10-13",
             .description = "NETFLIX.COM 866-579-7172 CA",
             .amount = -1549,
             .balance = 120000},
            {.date = "2026-01-02",
             .description = "ACME, PAYROLL",
             .amount = 300000,
             .balance = 122748},
            {.date = "2026-10-01", .description = "FEE WAIVED", .amount = 0, .balance = 122748}}));
}

// What the preview warns about and offers, read beside each row: an amount written with an
// exponent, and the running balance, which never fails a row.
TEST(ParseChaseChecking, MarksExponentsAndKeepsReadableBalances) {
  // A: 1.5E+3 is 1500 dollars, so 150000 cents, with the exponent flagged. B: -2e5 is -200000
  // dollars, so -20000000 cents, and its empty balance stays unset. C: the balance "n/a" is
  // unreadable, so it stays unset and the row still parses. D: -0.00e0 reads as 0 and the quoted
  // "$1,988.00" balance as 198800. E: the record stops before the Balance cell, so the balance is
  // unset.
  const char* kFile =
      "Posting Date,Description,Amount,Balance\n"
      "01/05/2024,A,1.5E+3,2000.00\n"
      "01/06/2024,B,-2e5,\n"
      "01/07/2024,C,-12.00,n/a\n"
      "01/08/2024,D,-0.00e0,\"$1,988.00\"\n"
      "01/09/2024,E,3.00\n";
  auto rows = ParseChaseChecking(kFile);
  ASSERT_TRUE(rows.has_value()) << rows.error().message;
  EXPECT_EQ(*rows,
            (Rows{{.date = "2024-01-05",
                   .description = "A",
                   .amount = 150000,
                   .exponent = true,
                   .balance = 200000},
                  {.date = "2024-01-06", .description = "B", .amount = -20000000, .exponent = true},
                  {.date = "2024-01-07", .description = "C", .amount = -1200},
                  {.date = "2024-01-08",
                   .description = "D",
                   .amount = 0,
                   .exponent = true,
                   .balance = 198800},
                  {.date = "2024-01-09", .description = "E", .amount = 300}}));

  // Card exports state no balance.
  auto card =
      ParseChaseCredit("Transaction Date,Description,Amount,Balance\n01/05/2024,X,-1.00,9\n");
  // The file has a Balance column, but the credit parser never reads one.
  ASSERT_TRUE(card.has_value()) << card.error().message;
  EXPECT_EQ(card->front().balance, std::nullopt);
}

// With both date columns present, Transaction Date (12/8/2023) is used and Post Date (12/10/2023)
// is ignored; -25.99 stays negative as -2599 cents.
TEST(ParseChaseCredit, TakesAmountsAsWrittenAndPrefersTheTransactionDate) {
  const char* kFile =
      "\"Transaction Date\",\"Post Date\",Description,Category,Type,Amount,Memo\n"
      "12/8/2023,12/10/2023,\"RAKT Mktp GB*STUVWXYZ\",Shopping,Sale,-25.99,\n"
      "10/03/2026,10/04/2026,Payment Thank You-Mobile,,Payment,100.00,\n";
  auto rows = ParseChaseCredit(kFile);
  ASSERT_TRUE(rows.has_value()) << rows.error().message;
  // A purchase is money out of the card's side (credited), a payment money in.
  EXPECT_EQ(*rows, (Rows{{"2023-12-08", "RAKT Mktp GB*STUVWXYZ", -2599},
                         {"2026-10-03", "Payment Thank You-Mobile", 10000}}));

  // Without Transaction Date the Post Date is used. -54.8 gives -5480 cents, and the date 9/1/2013
  // is padded to 2013-09-01.
  auto postDateOnly =
      ParseChaseCredit("Type,Post Date,Description,Amount\nSale,9/1/2013,X,-54.8\n");
  ASSERT_TRUE(postDateOnly.has_value()) << postDateOnly.error().message;
  EXPECT_EQ(*postDateOnly, (Rows{{"2013-09-01", "X", -5480}}));
}

TEST(ParseChase, ReadsHeaderNamesTrimmedAndTheLaterOfTwo) {
  struct Case {
    const char* name;
    Parser parse;
    const char* file;
    Rows rows;
  };
  // Header names lose surrounding spaces and tabs. When a name repeats, the later column is read,
  // so Amount cells of 1.00 and 2.00 give 200. A header with no rows, even with CRLF and blank
  // lines after it, gives an empty list.
  const Case kCases[] = {
      {"padded names",
       ParseChaseChecking,
       " Posting Date ,\tDescription,  Amount  \n01/05/2024,X,1.00\n",
       {{"2024-01-05", "X", 100}}},
      {"later Amount wins",
       ParseChaseChecking,
       "Posting Date,Description,Amount,Amount\n01/05/2024,X,1.00,2.00\n",
       {{"2024-01-05", "X", 200}}},
      {"later date wins",
       ParseChaseCredit,
       "Transaction Date,Description,Amount,Transaction Date\n01/05/2024,X,1.00,01/06/2024\n",
       {{"2024-01-06", "X", 100}}},
      {"header only", ParseChaseChecking, "Posting Date,Description,Amount\n", {}},
      {"header only, CRLF and blank lines",
       ParseChaseCredit,
       "Transaction Date,Description,Amount\r\n\r\n\r\n",
       {}},
      {"empty lines between rows",
       ParseChaseChecking,
       "Posting Date,Description,Amount\n\n01/05/2024,X,1.00\n\n\n01/06/2024,Y,2.00",
       {{"2024-01-05", "X", 100}, {"2024-01-06", "Y", 200}}},
  };
  // SCOPED_TRACE labels any failure with the case name.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto rows = c.parse(c.file);
    ASSERT_TRUE(rows.has_value()) << rows.error().message;
    EXPECT_EQ(*rows, c.rows);
  }
}

TEST(ParseChase, FailsWithTheFirstFault) {
  struct Case {
    const char* name;
    Parser parse;
    std::string_view file;
    const char* message;
  };
  const Case kCases[] = {
      {"empty file", ParseChaseChecking, "", "reading header: EOF"},
      {"only blank lines", ParseChaseCredit, "\n\r\n", "reading header: EOF"},
      {"unreadable header", ParseChaseChecking, "Posting \"Date\",Description,Amount\n",
       "reading header: line 1, column 9: bare quote in unquoted field"},
      {"no Posting Date", ParseChaseChecking, "Date,Description,Amount\n",
       "missing 'Posting Date' column"},
      {"no Description", ParseChaseChecking, "Posting Date,Desc,Amount\n",
       "missing 'Description' column"},
      {"amount in lower case", ParseChaseChecking, "Posting Date,Description,amount\n",
       "missing 'Amount' column"},
      {"first missing only", ParseChaseChecking, "Type\n", "missing 'Posting Date' column"},
      {"byte-order mark hides the first name", ParseChaseChecking,
       "\xEF\xBB\xBF"
       "Posting Date,Description,Amount\n",
       "missing 'Posting Date' column"},
      {"credit without a date", ParseChaseCredit, "Posting Date,Description,Amount\n",
       "missing date column"},
      {"credit without Description", ParseChaseCredit, "Post Date,Amount\n",
       "missing 'Description' column"},
      {"credit without Amount", ParseChaseCredit, "Post Date,Description\n",
       "missing 'Amount' column"},
      {"bad date", ParseChaseChecking, "Posting Date,Description,Amount\n2024/01/05,X,1.00\n",
       R"(parsing date "2024/01/05": unrecognized date format: 2024/01/05)"},
      {"raw date cell quoted", ParseChaseCredit, "Post Date,Description,Amount\n 02/30/2024 ,X,1\n",
       R"(parsing date " 02/30/2024 ": unrecognized date format: 02/30/2024)"},
      {"bad date before bad amount", ParseChaseChecking,
       "Posting Date,Description,Amount\nyesterday,X,lots\n",
       R"(parsing date "yesterday": unrecognized date format: yesterday)"},
      {"parentheses", ParseChaseChecking, "Posting Date,Description,Amount\n01/05/2024,X,(5.00)\n",
       R"~(parsing amount "(5.00)": invalid number "(5.00)")~"},
      {"empty amount", ParseChaseCredit, "Post Date,Description,Amount\n01/05/2024,X,\n",
       R"(parsing amount "": invalid number "")"},
      {"not a finite amount", ParseChaseChecking,
       "Posting Date,Description,Amount\n01/05/2024,X,NaN\n",
       R"(parsing amount "NaN": "NaN" is not a finite number)"},
      {"amount beyond 64-bit cents", ParseChaseCredit,
       "Post Date,Description,Amount\n01/05/2024,X,-1e300\n",
       R"(parsing amount "-1e300": out of range)"},
      {"a line of spaces is a row", ParseChaseChecking,
       "Posting Date,Description,Amount\n01/05/2024,X,1.00\n   \n",
       R"(parsing date "   ": unrecognized date format: )"},
      {"bad row after good ones", ParseChaseChecking,
       "Posting Date,Description,Amount\n01/05/2024,X,1.00\n01/06/2024,Y,1.00.0\n",
       R"(parsing amount "1.00.0": invalid number "1.00.0")"},
      {"record ends before the amount", ParseChaseChecking,
       "Posting Date,Description,Amount\n01/05/2024,\"two\nlines\",1.00\n01/06/2024,Y\n",
       R"(line 4: record has no "Amount" cell (it ends before column 3))"},
      {"record ends before the description", ParseChaseCredit,
       "Amount,Post Date,Type,Description\n1.00,01/05/2024\n",
       R"(line 2: record has no "Description" cell (it ends before column 4))"},
      {"record ends before the date", ParseChaseChecking,
       "Details,Posting Date,Description,Amount\nDEBIT\n",
       R"(line 2: record has no "Posting Date" cell (it ends before column 2))"},
      {"unreadable later record, no prefix", ParseChaseChecking,
       "Posting Date,Description,Amount\n01/05/2024,\"X\"Y,1.00\n",
       "line 2, column 15: unexpected text after closing quote"},
  };
  // Each case must fail, and its message is compared whole.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto rows = c.parse(c.file);
    ASSERT_FALSE(rows.has_value());
    EXPECT_EQ(rows.error().message, c.message);
  }
}

}  // namespace
}  // namespace tallyfox::csvparse
