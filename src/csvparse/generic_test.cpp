/*
 * Table-driven tests of the generic CSV functions: header reading, column guessing, and parsing
 * through guessed or mapped columns. Each case runs under SCOPED_TRACE, so a failure names its
 * case. The failure tests compare exact error messages, which fixes the order in which faults are
 * checked. Expected rows hold ISO date strings and amounts in cents, and parses use the default
 * month-first order.
 */
#include "csvparse/generic.h"

#include <gtest/gtest.h>

namespace tallyfox::csvparse {
namespace {

using Rows = std::vector<ParsedTransaction>;
using Names = std::vector<std::string>;

// The quotes around "Date" are removed, and the spaces and tab around the other names are trimmed.
// The trailing comma yields a fourth, empty header.
TEST(ReadHeaders, ReturnsTheFirstRecordTrimmed) {
  auto headers = ReadHeaders("\"Date\", Description ,\tAmount,\n01/05/2024,X,1\n");
  ASSERT_TRUE(headers.has_value()) << headers.error().message;
  EXPECT_EQ(*headers, (Names{"Date", "Description", "Amount", ""}));

  // An empty file and an unclosed quote both fail with their cause after the "reading header: "
  // prefix.
  EXPECT_EQ(ReadHeaders("").error().message, "reading header: EOF");
  EXPECT_EQ(ReadHeaders("\"Date,Amount\n").error().message,
            "reading header: line 1, column 1: quoted field is never closed");
}

TEST(DetectMapping, TakesTheFirstPresentCandidateOfEachField) {
  struct Case {
    const char* name;
    Names headers;
    ColumnMapping mapping;
  };
  // Each expected mapping lists date, description, amount, debit and credit in that order.
  // "Transaction date" and "dESCRIPTION" miss because only the listed spellings match, and "Amt"
  // is not a candidate at all.
  const Case kCases[] = {
      {"amount columns",
       {"Date", "Description", "Amount"},
       {"Date", "Description", "Amount", "", ""}},
      {"debit and credit",
       {"Posted Date", "Payee", "Withdrawal", "Deposit"},
       {"Posted Date", "Payee", "", "Withdrawal", "Deposit"}},
      {"every field",
       {"Credit", "Debit", "Amount", "Memo", "Transaction Date"},
       {"Transaction Date", "Memo", "Amount", "Debit", "Credit"}},
      {"preference beats column order",
       {"Posting Date", "Details", "Date", "Name", "DESC"},
       {"Date", "DESC", "", "", ""}},
      {"lower and upper case",
       {"date", "description", "AMOUNT", "debit", "CREDIT"},
       {"date", "description", "AMOUNT", "debit", "CREDIT"}},
      {"names trimmed",
       {" Trans Date ", "\tNarrative", "amount  "},
       {"Trans Date", "Narrative", "amount", "", ""}},
      {"only the listed letter cases",
       {"DATE ", "Transaction date", "dESCRIPTION", "Amt"},
       {"DATE", "", "", "", ""}},
      {"nothing known", {"When", "What", "How much"}, {}},
      {"no headers", {}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetectMapping(c.headers), c.mapping);
  }
}

TEST(ParseGeneric, ReadsAmountOrDebitAndCreditColumns) {
  struct Case {
    const char* name;
    const char* file;
    Rows rows;
  };
  // Under month-first order, "05/01/2024" becomes 2024-05-01 and "1/6/2024" becomes 2024-01-06.
  // The debit-and-credit cases show the debit negated, the debit winning when both cells are set,
  // a blank-padded debit counting as empty, and a row with both cells empty dropped. "1.5E+3"
  // reads as 150000 cents with the exponent flag set, and only the cell actually read sets that
  // flag.
  const Case kCases[] = {
      {"amount as written",
       "Date,Description,Amount\n2024-01-05, COFFEE ,-4.50\n1/6/2024,REFUND,4.50\n",
       {{"2024-01-05", "COFFEE", -450}, {"2024-01-06", "REFUND", 450}}},
      {"amount mode wins over debit and credit",
       "Date,Description,Amount,Debit,Credit\n2024-01-05,X,7.00,1.00,2.00\n",
       {{"2024-01-05", "X", 700}}},
      {"debit negated",
       "Date,Details,Debit,Credit\n05/01/2024,SHOP,12.50,\n",
       {{"2024-05-01", "SHOP", -1250}}},
      {"credit as written",
       "Date,Details,Debit,Credit\n05/01/2024,PAY,,12.50\n",
       {{"2024-05-01", "PAY", 1250}}},
      {"debit wins over credit",
       "Date,Details,Debit,Credit\n05/01/2024,BOTH,12.50,3.00\n",
       {{"2024-05-01", "BOTH", -1250}}},
      {"padded debit and credit cells",
       "Date,Details,Withdrawal,Deposit\n05/01/2024,X, ,\t$3.00 \n",
       {{"2024-05-01", "X", 300}}},
      {"both empty skipped",
       "Date,Details,Debit,Credit\n05/01/2024,NOTE,,\n05/02/2024,SHOP,1.00,\n",
       {{"2024-05-02", "SHOP", -100}}},
      {"zero amount kept", "Date,Memo,Amount\n2024-01-05,ZERO,0.00\n", {{"2024-01-05", "ZERO", 0}}},
      {"amount with an exponent marked",
       "Date,Memo,Amount\n2024-01-05,BIG,1.5E+3\n",
       {{.date = "2024-01-05", .description = "BIG", .amount = 150000, .exponent = true}}},
      {"the cell read marks it, not the one passed over",
       "Date,Details,Debit,Credit\n05/01/2024,D,2e2,1e1\n05/02/2024,C,,1e1\n"
       "05/03/2024,P,3.00,1e1\n",
       {{.date = "2024-05-01", .description = "D", .amount = -20000, .exponent = true},
        {.date = "2024-05-02", .description = "C", .amount = 1000, .exponent = true},
        {.date = "2024-05-03", .description = "P", .amount = -300}}},
      {"header only", "Date,Memo,Debit,Credit\n", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto rows = ParseGeneric(c.file);
    ASSERT_TRUE(rows.has_value()) << rows.error().message;
    EXPECT_EQ(*rows, c.rows);
  }
}

TEST(ParseGeneric, FailsWithTheFirstFault) {
  struct Case {
    const char* name;
    const char* file;
    const char* message;
  };
  // Column checks run before any row, in the order date, description, amount, so "debit without
  // credit" fails as a missing amount. The debit and credit messages quote the trimmed cell.
  // "31/01/2024" fails under month-first order even though its row would be skipped. A record that
  // ends before the Credit column fails with its line number.
  const Case kCases[] = {
      {"empty file", "", "reading header: EOF"},
      {"no date", "When,Description,Amount\n", "missing date column"},
      {"no description", "Date,What,Amount\n", "missing description column"},
      {"no amount", "Date,Description,Balance\n", "missing amount column"},
      {"debit without credit", "Date,Description,Debit\n", "missing amount column"},
      {"bad date", "Date,Description,Amount\n2024-13-01,X,1\n",
       R"(parsing date "2024-13-01": unrecognized date format: 2024-13-01)"},
      {"bad amount", "Date,Description,Amount\n2024-01-01,X,- $21.59\n",
       R"(parsing amount "- $21.59": invalid number "- 21.59")"},
      {"debit trimmed in the message", "Date,Description,Debit,Credit\n2024-01-01,X, abc ,\n",
       R"(parsing debit "abc": invalid number "abc")"},
      {"credit trimmed in the message", "Date,Description,Debit,Credit\n2024-01-01,X,,£5 \n",
       "parsing credit \"\xC2\xA3"
       "5\": invalid number \"\xC2\xA3"
       "5\""},
      {"skipped row still needs its date", "Date,Description,Debit,Credit\n31/01/2024,X,,\n",
       R"(parsing date "31/01/2024": unrecognized date format: 31/01/2024)"},
      {"record ends before the credit", "Date,Debit,Description,Credit\n2024-01-01,1.00,X\n",
       R"(line 2: record has no "Credit" cell (it ends before column 4))"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto rows = ParseGeneric(c.file);
    ASSERT_FALSE(rows.has_value());
    EXPECT_EQ(rows.error().message, c.message);
  }
}

// The header " Text " is trimmed, so the mapped name "Text" matches it. The column literally named
// "Date" holds "bad date" in every row, which the last failure case relies on. The NOTE row has
// empty debit and credit cells but a total of 0.
constexpr const char* kBankFile =
    "Booked, Text ,Paid out,Paid in,Total,Date\n"
    "2024-01-05,COFFEE,4.50,,-4.50,bad date\n"
    "2024-01-06,SALARY,,1000.00,1000.00,bad date\n"
    "2024-01-07,NOTE,,,0,bad date\n";

TEST(ParseGenericMapped, ReadsTheNamedColumnsInTheChosenMode) {
  struct Case {
    const char* name;
    ColumnMapping mapping;
    Rows rows;
  };
  // Amount mode keeps all three rows, including NOTE with amount 0, while debit-and-credit mode
  // drops NOTE. When an amount name is set, the debit and credit names are ignored, even ones
  // absent from the header.
  const Case kCases[] = {
      {"amount mode",
       {"Booked", "Text", "Total", "", ""},
       {{"2024-01-05", "COFFEE", -450},
        {"2024-01-06", "SALARY", 100000},
        {"2024-01-07", "NOTE", 0}}},
      {"debit and credit mode",
       {"Booked", "Text", "", "Paid out", "Paid in"},
       {{"2024-01-05", "COFFEE", -450}, {"2024-01-06", "SALARY", 100000}}},
      {"amount mode never looks up debit and credit",
       {"Booked", "Text", "Total", "nope", "nada"},
       {{"2024-01-05", "COFFEE", -450},
        {"2024-01-06", "SALARY", 100000},
        {"2024-01-07", "NOTE", 0}}},
      {"amount mode with only a debit name",
       {"Booked", "Text", "Total", "Paid out", ""},
       {{"2024-01-05", "COFFEE", -450},
        {"2024-01-06", "SALARY", 100000},
        {"2024-01-07", "NOTE", 0}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto rows = ParseGenericMapped(kBankFile, c.mapping);
    ASSERT_TRUE(rows.has_value()) << rows.error().message;
    EXPECT_EQ(*rows, c.rows);
  }
}

TEST(ParseGenericMapped, FailsWithTheFirstFault) {
  struct Case {
    const char* name;
    ColumnMapping mapping;
    const char* message;
  };
  // Names are matched exactly, without trimming, so " Booked" and an empty date name both fail as
  // not found. A single debit or credit name without an amount name fails with the "must specify"
  // message. An amount name that is absent fails even when valid debit and credit names are given.
  const Case kCases[] = {
      {"date not found", {"When", "Text", "Total", "", ""}, R"(date column "When" not found)"},
      {"date checked before description",
       {"When", "What", "", "", ""},
       R"(date column "When" not found)"},
      {"mapped names are not trimmed",
       {" Booked", "Text", "Total", "", ""},
       R"(date column " Booked" not found)"},
      {"no date name", {"", "Text", "Total", "", ""}, R"(date column "" not found)"},
      {"description not found",
       {"Booked", "Memo", "Total", "", ""},
       R"(description column "Memo" not found)"},
      {"debit not found",
       {"Booked", "Text", "", "Debit", "Paid in"},
       R"(debit column "Debit" not found)"},
      {"credit not found",
       {"Booked", "Text", "", "Paid out", "Credit"},
       R"(credit column "Credit" not found)"},
      {"only a debit name",
       {"Booked", "Text", "", "Paid out", ""},
       "must specify either amount column or debit+credit columns"},
      {"no amount names at all",
       {"Booked", "Text", "", "", ""},
       "must specify either amount column or debit+credit columns"},
      {"amount not found",
       {"Booked", "Text", "Amount", "Paid out", "Paid in"},
       R"(amount column "Amount" not found)"},
      {"the rows are read",
       {"Date", "Text", "Total", "", ""},
       R"(parsing date "bad date": unrecognized date format: bad date)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto rows = ParseGenericMapped(kBankFile, c.mapping);
    ASSERT_FALSE(rows.has_value());
    EXPECT_EQ(rows.error().message, c.message);
  }
  // An empty file fails on its header, not on the mapped names.
  EXPECT_EQ(ParseGenericMapped("", {"Date", "Text", "Total", "", ""}).error().message,
            "reading header: EOF");
}

}  // namespace
}  // namespace tallyfox::csvparse
