/*
 * Exercises the download reader through three entry points: ParseOfx directly, looksLikeOfx, and
 * parseStatement with the "ofx" format code. Inputs come either from fixture files read whole in
 * binary or from bankFile and transaction, which wrap bare fields in a minimal 1.x bank statement.
 * Each test is a table of cases run in a loop under SCOPED_TRACE, so a failure names its case.
 * Expectations compare whole ParsedTransaction rows, exact cent amounts and exact error messages,
 * and one test feeds very deep nesting and unterminated text to check the parse still completes.
 */
#include "csvparse/ofx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "csvparse/statement.h"

namespace tallyfox::csvparse {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings and single-byte charset bytes exactly as stored, which the
// charset and header cases depend on. An empty read (an absent or unreadable fixture) records a
// failure but still returns, so the calling case goes on to fail on its own expectations.
std::string readFixture(const std::string& name) {
  std::ifstream in(fs::path(TALLYFOX_FIXTURES_DIR) / "ofx" / name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  EXPECT_FALSE(content.str().empty()) << name;
  return content.str();
}

// A 1.x file with one bank statement around `transactions`.
std::string bankFile(const std::string& transactions) {
  // The header ends with a blank line before <OFX>, and CURDEF and ACCTID are left unclosed as 1.x
  // files write leaves. Every generated file therefore uses the SGML form, with currency USD and
  // account 1234.
  return "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD"
         "<BANKACCTFROM><ACCTID>1234</BANKACCTFROM><BANKTRANLIST>" +
         transactions + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
}

// Fields are passed as unclosed SGML leaves, e.g. "<DTPOSTED>20240102<TRNAMT>1<FITID>1", and only
// the aggregate's end tag is written.
std::string transaction(const std::string& fields) { return "<STMTTRN>" + fields + "</STMTTRN>"; }

// Only the five fields a download fills are set; gross, fee, category, exponent and balance keep
// their defaults. Comparing with the defaulted operator== therefore also checks that the parser
// leaves them unset.
ParsedTransaction row(std::string date, std::string description, int64_t amount,
                      std::string currency, std::string fitid) {
  return {.date = std::move(date),
          .description = std::move(description),
          .amount = amount,
          .currency = std::move(currency),
          .fitid = std::move(fitid)};
}

// Expected OfxStatement, compared field by field below so a mismatch reports which field differs.
struct WantStatement {
  OfxStatementType type;
  std::string accountId;
  std::string currency;
  std::vector<ParsedTransaction> rows;
  std::optional<LedgerBalance> ledgerBalance;
};

TEST(ParseOfx, ReadsTheDownloadsOfBanksAndCards) {
  struct Case {
    const char* fixture;
    std::vector<WantStatement> want;
  };
  // Row currencies are expected in lower case ("usd") while the statement keeps CURDEF as written
  // ("USD"). The two-statements fixture has a bank and a card statement in file order with no
  // LEDGERBAL. The cp1252 fixture's é, ü and € show text converted to UTF-8 from its declared
  // charset.
  const Case kCases[] = {
      {"bank-sgml-102.ofx",
       {{OfxStatementType::kBank,
         "999988887777",
         "USD",
         {row("2024-01-04", "Check 1000", -20000, "usd", "00002"),
          row("2024-01-20", "ATM withdrawal Main St & 5th", -30000, "usd", "00003"),
          row("2024-01-25", "Payroll", 150000, "usd", "00004")},
         LedgerBalance{20029, "2024-01-31"}}}},
      {"card-xml-211.qfx",
       {{OfxStatementType::kCreditCard,
         "4111222233334444",
         "USD",
         {row("2024-02-03", "Office Depot #123 Supplies <toner>", -4213, "usd", "2024020301"),
          row("2024-02-07", "Payment \u2013 thank you", 50000, "usd", "2024020702")},
         LedgerBalance{-123456, "2024-02-09"}}}},
      {"two-statements.ofx",
       {{OfxStatementType::kBank,
         "CHK-5566",
         "USD",
         {row("2024-03-01", "Bakery", -1000, "usd", "A1")},
         std::nullopt},
        {OfxStatementType::kCreditCard,
         "5500000000009876",
         "CAD",
         {row("2024-03-02", "Fuel", -2000, "cad", "B1"),
          row("2024-03-03", "Parking", -3000, "cad", "B2")},
         std::nullopt}}},
      {"cp1252-comma.qbo",
       {{OfxStatementType::kBank,
         "DE4412",
         "EUR",
         {row("2024-04-05", "Caf\u00e9 M\u00fcller Rechnung \u20ac24", -123456, "eur", "X-1"),
          row("2024-04-06", "Zins", 1250, "eur", "X-2")},
         std::nullopt}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fixture);
    auto parsed = ParseOfx(readFixture(c.fixture));
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    // ASSERT stops the case before the loop below indexes past a short result.
    ASSERT_EQ(parsed->size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& got = (*parsed)[i];
      EXPECT_EQ(got.type, c.want[i].type);
      EXPECT_EQ(got.accountId, c.want[i].accountId);
      EXPECT_EQ(got.currency, c.want[i].currency);
      EXPECT_EQ(got.rows, c.want[i].rows);
      EXPECT_EQ(got.ledgerBalance, c.want[i].ledgerBalance);
    }
  }
}

TEST(ParseOfx, ReadsAmountsAsExactDecimals) {
  struct Case {
    const char* text;
    int64_t cents;
  };
  // Worked roundings: "0.005" is half a cent and goes away from zero to 1, and "-0.005" goes to
  // -1. "1.0049" rounds down to 100, since the part past the second decimal, 0.49 of a cent, is
  // under half. "2.675" gives 268, which a binary double would not, because it stores slightly
  // under 2.675. Surrounding spaces are trimmed, and a lone comma acts as the decimal point
  // ("-0,994" gives -99). 1000000000000 reads as 10^14 cents, while one cent more fails in
  // NamesWhatIsWrong.
  const Case kCases[] = {
      {"-12.5", -1250},
      {"1234,56", 123456},
      {"+7", 700},
      {".5", 50},
      {"0.005", 1},
      {"-0.005", -1},
      {"1.0049", 100},
      {"2.675", 268},
      {" 10.10 ", 1010},
      {"-0,994", -99},
      {"1000000000000", 100000000000000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // The NAME keeps each row's description non-empty; only the amount varies between cases.
    auto parsed = ParseOfx(bankFile(
        transaction(std::string("<DTPOSTED>20240102<TRNAMT>") + c.text + "<FITID>1<NAME>x")));
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ((*parsed)[0].rows.at(0).amount, c.cents);
  }
}

TEST(ParseOfx, NamesWhatIsWrong) {
  // A transaction with every required field, placed ahead of a broken one so the error's 1-based
  // position counts across the earlier good transactions.
  const std::string good = "<DTPOSTED>20240102<TRNAMT>1.00<FITID>1<NAME>ok";
  struct Case {
    const char* name;
    std::string input;
    std::string error;
  };
  // An OFX header with no <OFX> element still fails "not an OFX file", even though looksLikeOfx
  // accepts such a start. An empty TRNAMT element is reported as missing, not invalid. 20230229
  // fails because 2023 is not a leap year. An amount mixing ',' and '.' fails rather than having
  // one read as a thousands separator.
  const Case kCases[] = {
      {"empty file", "", "not an OFX file"},
      {"a CSV", "Date,Description,Amount\n01/02/2024,x,1\n", "not an OFX file"},
      {"header without body", "OFXHEADER:100\nDATA:OFXSGML\n\n", "not an OFX file"},
      {"investments only", readFixture("investments-only.ofx"),
       "no bank or card statement in the file"},
      {"missing date", bankFile(transaction(good) + transaction("<TRNAMT>1<FITID>2")),
       "transaction 2: missing DTPOSTED"},
      {"missing amount", bankFile(transaction("<DTPOSTED>20240102<FITID>2")),
       "transaction 1: missing TRNAMT"},
      {"empty amount", bankFile(transaction("<DTPOSTED>20240102<TRNAMT></TRNAMT><FITID>2")),
       "transaction 1: missing TRNAMT"},
      {"missing id",
       bankFile(transaction(good) + transaction(good) + transaction("<DTPOSTED>20240102<TRNAMT>1")),
       "transaction 3: missing FITID"},
      {"dashed date", bankFile(transaction("<DTPOSTED>2024-01-02<TRNAMT>1<FITID>1")),
       "transaction 1: invalid date \"2024-01-02\""},
      {"no such day", bankFile(transaction("<DTPOSTED>20230229<TRNAMT>1<FITID>1")),
       "transaction 1: invalid date \"20230229\""},
      {"both separators", bankFile(transaction("<DTPOSTED>20240102<TRNAMT>1,234.56<FITID>1")),
       "transaction 1: invalid amount \"1,234.56\""},
      {"two points", bankFile(transaction("<DTPOSTED>20240102<TRNAMT>1.2.3<FITID>1")),
       "transaction 1: invalid amount \"1.2.3\""},
      {"sign alone", bankFile(transaction("<DTPOSTED>20240102<TRNAMT>-<FITID>1")),
       "transaction 1: invalid amount \"-\""},
      {"currency sign", bankFile(transaction("<DTPOSTED>20240102<TRNAMT>$5<FITID>1")),
       "transaction 1: invalid amount \"$5\""},
      {"beyond the books' limit",
       bankFile(transaction("<DTPOSTED>20240102<TRNAMT>1000000000000.01<FITID>1")),
       "transaction 1: invalid amount \"1000000000000.01\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto parsed = ParseOfx(c.input);
    // Asserted first so error() is only read on a failed result.
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().message, c.error);
  }
}

TEST(ParseOfx, DeepNestingAndUnclosedTagsStayBounded) {
  std::string nested;
  // 200000 unclosed <AGG> openers sit between the transaction list and the transaction; the parse
  // must still finish and find that one transaction.
  for (int i = 0; i < 200000; ++i) nested += "<AGG>";
  auto deep = ParseOfx(bankFile(nested + transaction("<DTPOSTED>20240102<TRNAMT>1<FITID>1")));
  ASSERT_TRUE(deep.has_value()) << deep.error().message;
  EXPECT_EQ((*deep)[0].rows.size(), 1u);

  // A 1 MiB run of '&' with no ';' after it. A bare '&' stays literal, "&#233;" still decodes to
  // é, and the expected description keeps all 1048576 ampersands.
  const std::string ampersands(1 << 20, '&');
  auto unmatched = ParseOfx(
      bankFile(transaction("<DTPOSTED>20240102<TRNAMT>1<FITID>1<NAME>a&b&#233;" + ampersands)));
  ASSERT_TRUE(unmatched.has_value()) << unmatched.error().message;
  EXPECT_EQ((*unmatched)[0].rows[0].description, "a&b\u00e9" + ampersands);

  // The last transaction's end never comes: it is read at the end of the file.
  auto cut =
      ParseOfx("<OFX><CCSTMTRS><STMTTRN><DTPOSTED>20240102<TRNAMT>-3<FITID>9<NAME>cut short <MEMO");
  ASSERT_TRUE(cut.has_value()) << cut.error().message;
  // The file has no header, no end tags and no CURDEF, so the row currency is empty. The trailing
  // "<MEMO" with no '>' adds nothing, and the space before it is trimmed. TRNAMT -3 reads as -300
  // cents.
  EXPECT_EQ((*cut)[0].rows, std::vector{row("2024-01-02", "cut short", -300, "", "9")});
}

TEST(ParseStatement, ListsADownloadsStatementsWithTheirAccountsMasked) {
  auto statementFor = [](const std::string& accountId) {
    // Statements with an account but no transactions; they are still listed, with 0 rows.
    return "<STMTRS><BANKACCTFROM><ACCTID>" + accountId + "</BANKACCTFROM></STMTRS>";
  };
  const std::string file = "<OFX>" + statementFor("12") + statementFor("\u00c5B\u20ac1\u00e9") +
                           statementFor("") +
                           "<CCSTMTRS><CURDEF>EUR<STMTTRN><DTPOSTED>20240102<TRNAMT>1<FITID>f"
                           "</STMTTRN><LEDGERBAL><BALAMT>5<DTASOF>20240103</LEDGERBAL></CCSTMTRS>";
  // Statement 3, the card statement, is chosen, so only its one row and its ledger balance are
  // returned.
  auto parsed = parseStatement("ofx", file, StatementOptions{.statement = 3});
  ASSERT_TRUE(parsed && *parsed) << (*parsed).error().message;
  const ParsedStatement& got = **parsed;
  // Masking keeps the last four characters, not bytes: "ÅB€1é" loses only Å, "12" is kept whole,
  // and an empty id leaves the ellipsis alone. BALAMT 5 becomes 500 cents.
  EXPECT_EQ(got.statements, (std::vector<StatementSummary>{
                                {0, "bank", "\u202612", "", 0},
                                {1, "bank", "\u2026B\u20ac1\u00e9", "", 0},
                                {2, "bank", "\u2026", "", 0},
                                {3, "credit_card", "\u2026", "EUR", 1},
                            }));
  EXPECT_EQ(got.rows.size(), 1u);
  EXPECT_EQ(got.ledgerBalance, (LedgerBalance{500, "2024-01-03"}));
  // Indexes past the four statements or below zero report no statement.
  EXPECT_TRUE(hasStatement(got, 3));
  EXPECT_FALSE(hasStatement(got, 4));
  EXPECT_FALSE(hasStatement(got, -1));
}

TEST(LooksLikeOfx, ReadsTheStartOrTheOfxTag) {
  struct Case {
    const char* input;
    bool want;
  };
  // A byte-order mark, spaces and CRLF may precede OFXHEADER, and a lower-case <ofx> in an XML
  // file counts. "<OFXHEADER>" is not an <OFX> tag, and OFXHEADER: anywhere but the start does not
  // count.
  const Case kCases[] = {
      {"OFXHEADER:100\nDATA:OFXSGML", true},
      {"\xEF\xBB\xBF  \r\nOFXHEADER:100", true},
      {"<?xml version=\"1.0\"?><?OFX OFXHEADER=\"200\"?><ofx>", true},
      {"Date,Description,Amount\n", false},
      {"Date,Note\n1/2/2024,<OFXHEADER>\n", false},
      {"Date,Note\n1/2/2024,see OFXHEADER:100\n", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(looksLikeOfx(c.input), c.want);
  }
}

}  // namespace
}  // namespace tallyfox::csvparse
