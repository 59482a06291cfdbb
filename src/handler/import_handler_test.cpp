/*
 * Drives the import endpoints end to end through a served book: each test builds a request, serves
 * it, and checks the status, the JSON body and, where key order matters, the raw bytes. The cases
 * cover the form checks in the order the handler makes them, header reading and the proposed
 * mapping, and previews with rule and fuzzy suggestions and duplicate flags. They also cover
 * lenient account id reading, payout fields and foreign currency, mangled amounts and the opening
 * balance, card hashes, and generic mappings and date order. PreviewTest seeds three rules in
 * SetUp and can write earlier import hashes straight into the database, so a later preview flags
 * those rows as duplicates.
 */
#include "handler/import_handler.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "store/import_store.h"
#include "store/rule_store.h"
#include "testutil/served_book.h"

namespace tallyfox::handler {
namespace {

using nlohmann::json;
using router::FormPart;
using testutil::makeFormRequest;
using testutil::ServedBook;

// The handler tells text fields from file parts only by whether a part has a filename, so a file
// sent through field is not found as the file, as the "file sent as a text field" case shows.
const auto field = testutil::formField;
const auto file = testutil::formFile;

// The header row of the chase_checking files below; data rows fill Details, Posting Date,
// Description, Amount and Type in that order.
constexpr const char* kChaseHeader = "Details,Posting Date,Description,Amount,Type\n";

// Each case breaks one check and expects the message of the first check it reaches. For example,
// "bad format, no file" sends qif but gets "file is required", because the file is looked up
// before parseStatement tries the format.
TEST(ImportEndpoints, CheckTheFormInTheirOrder) {
  ServedBook book;
  const std::string chase = std::string(kChaseHeader) + "DEBIT,01/05/2024,Coffee,-4.50,x\n";
  // The JSON Content-Type is what fails the form check here; formError stays empty.
  auto sentAsJSON = [](router::Request req) {
    req.headers.emplace_back("Content-Type", "application/json");
    req.body = "{}";
    return req;
  };
  // Setting formError directly makes formProblem return it before the Content-Type is looked at.
  auto malformed = makeFormRequest("/api/imports/preview", {});
  malformed.formError = "malformed multipart body";

  struct Case {
    const char* name;
    router::Request req;
    const char* error;
  };
  // "headers of an empty file" sends no format field; headersReadable treats an empty format as
  // generic, so ReadHeaders runs and reports the EOF.
  const Case kCases[] = {
      {"not multipart", sentAsJSON(testutil::makeRequest("POST", "/api/imports/preview")),
       "failed to parse form: request Content-Type isn't multipart/form-data"},
      {"headers, not multipart", sentAsJSON(testutil::makeRequest("POST", "/api/imports/headers")),
       "failed to parse form: request Content-Type isn't multipart/form-data"},
      {"malformed", malformed, "failed to parse form: malformed multipart body"},
      {"no format",
       makeFormRequest("/api/imports/preview", {field("account_id", "3"), file(chase)}),
       "format and account_id are required"},
      {"no account",
       makeFormRequest("/api/imports/preview", {field("format", "generic"), file(chase)}),
       "format and account_id are required"},
      {"bad format, no file",
       makeFormRequest("/api/imports/preview", {field("format", "qif"), field("account_id", "3")}),
       "file is required"},
      {"file sent as a text field",
       makeFormRequest("/api/imports/preview", {field("format", "chase_checking"),
                                                field("account_id", "3"), field("file", chase)}),
       "file is required"},
      {"unknown format",
       makeFormRequest("/api/imports/preview",
                       {field("format", "qif"), field("account_id", "3"), file(chase)}),
       "unknown format: qif"},
      {"empty file",
       makeFormRequest("/api/imports/preview",
                       {field("format", "chase_checking"), field("account_id", "3"), file("")}),
       "parse error: reading header: EOF"},
      {"mapped generic without amount",
       makeFormRequest(
           "/api/imports/preview",
           {field("format", "generic"), field("account_id", "3"), field("date_col", "Date"),
            field("desc_col", "Description"), file("Date,Description,Debit\n")}),
       "parse error: must specify either amount column or debit+credit columns"},
      {"headers without file",
       makeFormRequest("/api/imports/headers", {field("format", "generic")}), "file is required"},
      {"headers of an empty file", makeFormRequest("/api/imports/headers", {file("")}),
       "parse error: reading header: EOF"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every case must answer 400 with a body that is exactly the one-key object {"error":
    // message}; raw is printed on failure to show the whole reply.
    auto reply = book.serve(c.req);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body, (json{{"error", c.error}})) << reply.raw;
  }
}

// The header cells are trimmed (" Posted Date " becomes "Posted Date") and the repeated "Payee"
// stays in the list. Withdrawal and Deposit are proposed as debit and credit, leaving amount_col
// empty, and saved_mapping is null because this book has no commit.
TEST(ImportEndpoints, HeadersProposeAMapping) {
  ServedBook book;
  auto reply = book.serve(
      makeFormRequest("/api/imports/headers",
                      {file(" Posted Date ,Payee,Withdrawal,Deposit,Payee\r\n1,2,3,4,5\r\n")}));
  EXPECT_EQ(reply.status, 200);
  // Compared raw so the key order and the trailing newline are pinned as well as the values.
  EXPECT_EQ(reply.raw, R"({"headers":["Posted Date","Payee","Withdrawal","Deposit","Payee"],)"
                       R"("mapping":{"date_col":"Posted Date","desc_col":"Payee","amount_col":"",)"
                       R"("debit_col":"Withdrawal","credit_col":"Deposit"},)"
                       R"("date_order_ambiguous":false,"saved_mapping":null})"
                       "\n");

  // The guessed date column's slashed dates fit either order.
  auto ambiguous = book.serve(makeFormRequest(
      "/api/imports/headers", {file("Date,Details,Amount\n07/12/2012,X,1\n01/02/2012,Y,2\n")}));
  // In 07/12/2012 and 01/02/2012 neither of the first two numbers is over 12, so both month-first
  // and day-first readings fit and the guess is flagged.
  EXPECT_EQ(ambiguous.body["date_order_ambiguous"], true) << ambiguous.raw;
}

// Each test gets a fresh book with the ids of three accounts and the rules that the suggestion
// test relies on.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ids are looked up by account code, so the tests do not depend on the order in which the book
    // creates accounts.
    checking_ = book_.accountId("1010");
    utilities_ = book_.accountId("6900");
    meals_ = book_.accountId("6450");
    store::RuleStore rules(book_.db());
    // Two categorize rules and one split rule. The Blue Bottle rule's memo is what the fuzzy
    // suggestions in AttachesRuleAndFuzzySuggestionsAndFlagsDuplicates are scored against. Each
    // upsert is asserted so that a failed seed stops the test.
    ASSERT_TRUE(rules.UpsertFromCategorize("Comcast", utilities_).has_value());
    ASSERT_TRUE(rules.UpsertFromSplit("Rent 0001", {{{utilities_, 1, ""}, {meals_, 1, ""}}}, 2)
                    .has_value());
    ASSERT_TRUE(rules.UpsertFromCategorize("SQ *BLUE BOTTLE COFFEE 03/14", meals_).has_value());
  }

  // Format, account id and file always go first, and any extra parts such as mapping or
  // date_format are appended after them.
  ServedBook::Reply preview(const std::string& format, const std::string& account,
                            const std::string& content, std::vector<FormPart> more = {}) const {
    std::vector<FormPart> parts = {field("format", format), field("account_id", account),
                                   file(content)};
    parts.insert(parts.end(), more.begin(), more.end());
    return book_.serve(makeFormRequest("/api/imports/preview", std::move(parts)));
  }

  // Records `hashes` as an earlier import of the checking account had.
  void recordHashes(const std::vector<std::string>& hashes) const {
    // Each call inserts a new imports row, and the hashes attach to it through MAX(id), so
    // separate calls make separate earlier imports.
    book_.exec("INSERT INTO imports (filename, account_id, format) VALUES ('old.csv', " +
               std::to_string(checking_) + ", 'chase_checking')");
    for (const auto& hash : hashes)
      book_.exec(
          "INSERT INTO import_hashes (import_id, line_hash) VALUES "
          "((SELECT MAX(id) FROM imports), '" +
          hash + "')");
  }

  ServedBook book_;
  // Zero until SetUp fills them from the book.
  int64_t checking_ = 0, utilities_ = 0, meals_ = 0;
};

TEST_F(PreviewTest, AttachesRuleAndFuzzySuggestionsAndFlagsDuplicates) {
  const std::string csv = std::string(kChaseHeader) +
                          "DEBIT,01/05/2024,Comcast,-120.00,x\n"
                          "DEBIT,01/06/2024,Rent 0001,-2000.00,x\n"
                          "DEBIT,01/07/2024,BLUE BOTTLE 03/07,-4.50,x\n"
                          "DEBIT,01/08/2024,COFFEE,-3.00,x\n"
                          "DEBIT,01/02/2024,BLUE BOTTLE 01/02,-5.00,x\n"
                          "DEBIT,01/03/2024,Blue Bottle Coffee #9,-6.00,x\n"
                          "CREDIT,01/09/2024,Refund,7.25,x\n"
                          "CREDIT,01/09/2024,Refund,7.25,x\n";
  const std::string acct = std::to_string(checking_);
  // Amounts are in cents: -5.00 in the file is hashed as -500. These three rows must come back
  // with duplicate true, and the other five with false.
  recordHashes({store::computeHash(checking_, "2024-01-02", "BLUE BOTTLE 01/02", -500),
                store::computeHash(checking_, "2024-01-03", "Blue Bottle Coffee #9", -600),
                store::computeHash(checking_, "2024-01-05", "Comcast", -12000)});

  auto reply = preview("chase_checking", acct, csv);
  ASSERT_EQ(reply.status, 200) << reply.raw;
  const json& rows = reply.body["rows"];
  ASSERT_EQ(rows.size(), 8u);
  // The expected hash is recomputed with the same account id, date, description and amount, so it
  // checks that preview hashes exactly those four values.
  auto row = [&](const char* date, const char* description, int64_t amount, bool duplicate) {
    return json{{"date", date},
                {"description", description},
                {"amount", amount},
                {"hash", store::computeHash(checking_, date, description, amount)},
                {"duplicate", duplicate}};
  };
  auto with = [](json row, const json& extra) {
    row.update(extra);
    return row;
  };
  // Expected on the new 03/07 row and copied onto the duplicate 01/02 row; the exact score 2/3 is
  // compared as a double.
  const json kBlueBottle = {{"fuzzy_account_id", meals_},
                            {"fuzzy_category", "Meals & Entertainment"},
                            {"fuzzy_score", 2.0 / 3.0}};
  const json kExpected[] = {
      // A rule match shows on duplicates too.
      with(row("2024-01-05", "Comcast", -12000, true),
           {{"auto_account_id", utilities_}, {"auto_category", "Utilities"}}),
      with(row("2024-01-06", "Rent 0001", -200000, false),
           {{"auto_category", "Auto-split"}, {"auto_split", true}}),
      with(row("2024-01-07", "BLUE BOTTLE 03/07", -450, false), kBlueBottle),
      row("2024-01-08", "COFFEE", -300, false),  // 1/3 is under the minimum
      // Duplicates are not matched fuzzily, but share what a new row of their memo found.
      with(row("2024-01-02", "BLUE BOTTLE 01/02", -500, true), kBlueBottle),
      row("2024-01-03", "Blue Bottle Coffee #9", -600, true),
      row("2024-01-09", "Refund", 725, false),
      row("2024-01-09", "Refund", 725, false),
  };
  // Row by row with the index in the trace, so a failure names the row instead of dumping the
  // whole array.
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i], kExpected[i]);
  }
  // Pins the key order of one row: the base fields come first, then duplicate, then the rule
  // suggestion.
  EXPECT_NE(reply.raw.find(
                R"({"date":"2024-01-05","description":"Comcast","amount":-12000,"hash":")" +
                rows[0]["hash"].get<std::string>() + R"(","duplicate":true,"auto_account_id":)" +
                std::to_string(utilities_) + R"(,"auto_category":"Utilities"})"),
            std::string::npos)
      << reply.raw;
}

// The account id is read as leadingInteger reads it: "12abc" gives 12, "  -7x" gives -7 after the
// spaces, and "+5" gives 5 once the plus is dropped. "abc" gives 0 because from_chars fails, and
// twenty nines give 0 because they overflow int64. Preview still answers 200 since the account is
// never looked up.
TEST_F(PreviewTest, HashesWithTheAccountIdReadLeniently) {
  const std::string csv = std::string(kChaseHeader) + "DEBIT,01/05/2024,Coffee,-4.50,x\n";
  struct Case {
    const char* accountText;
    int64_t hashedAs;
  };
  const Case kCases[] = {{"3", 3},
                         {"4", 4},
                         {"12abc", 12},
                         {"  -7x", -7},
                         {"+5", 5},
                         {"abc", 0},
                         {"99999999999999999999", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.accountText);
    auto reply = preview("chase_checking", c.accountText, csv);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(reply.body["rows"][0]["hash"],
              store::computeHash(c.hashedAs, "2024-01-05", "Coffee", -450));
  }
}

// Duplicates are found by hash, and the hash includes the account id. The same file under another
// id therefore hashes differently and matches nothing recorded.
TEST_F(PreviewTest, RecordedRowsAreDuplicatesOnlyForTheirAccount) {
  const std::string csv =
      std::string(kChaseHeader) + "DEBIT,01/05/2024,Coffee,-4.50,x\nDEBIT,01/06/2024,Tea,-3.00,x\n";
  const std::string acct = std::to_string(checking_);
  auto first = preview("chase_checking", acct, csv);
  ASSERT_EQ(first.status, 200);
  EXPECT_FALSE(first.body["rows"][0]["duplicate"]);
  // Both hashes from the first preview are recorded as one earlier import of the checking account.
  recordHashes({first.body["rows"][0]["hash"], first.body["rows"][1]["hash"]});

  auto again = preview("chase_checking", acct, csv);
  EXPECT_TRUE(again.body["rows"][0]["duplicate"]);
  EXPECT_TRUE(again.body["rows"][1]["duplicate"]);
  auto otherAccount = preview("chase_checking", std::to_string(checking_ + 1), csv);
  EXPECT_FALSE(otherAccount.body["rows"][0]["duplicate"]);
  EXPECT_NE(otherAccount.body["rows"][0]["hash"], again.body["rows"][0]["hash"]);
}

// Payout amounts are in cents; the zero fee and the empty reporting_category are left out of the
// row, not written as 0 or "".
TEST_F(PreviewTest, ShowsPayoutFieldsOnlyWhenSet) {
  auto payout = preview("stripe_payout", "1",
                        "available_on,gross,fee,net,description,reporting_category\n"
                        "2024-01-05,100.00,3.20,96.80,Charge,charge\n"
                        "2024-01-06,50.00,0,50.00,Transfer,\n");
  ASSERT_EQ(payout.status, 200) << payout.raw;
  const json& rows = payout.body["rows"];
  EXPECT_EQ(rows[0]["gross"], 10000);
  EXPECT_EQ(rows[0]["fee"], 320);
  EXPECT_EQ(rows[0]["amount"], 9680);
  EXPECT_EQ(rows[0]["category"], "charge");
  EXPECT_EQ(rows[1]["gross"], 5000);
  EXPECT_FALSE(rows[1].contains("fee"));
  EXPECT_FALSE(rows[1].contains("category"));

  // A header-only file gives an empty rows array, and the body carries only rows and
  // date_order_ambiguous, with no opening balance, currency warning or statements.
  auto headerOnly = preview("chase_credit", "1", "Transaction Date,Description,Amount\n");
  EXPECT_EQ(headerOnly.status, 200);
  EXPECT_EQ(headerOnly.raw, "{\"rows\":[],\"date_order_ambiguous\":false}\n");
}

// A payout file in another currency shows it on each row and warns once; dollars say nothing.
TEST_F(PreviewTest, PayoutRowsNameAForeignCurrency) {
  // The usd row names no currency. The CHF row shows it lowercased while the warning uses
  // capitals, and the row date is the date part of available_on_utc.
  auto reply = preview("stripe_payout", "1",
                       "created_utc,available_on_utc,currency,gross,fee,net,description,"
                       "reporting_category\n"
                       "2025-01-02,2025-01-07 00:00:00,usd,1.00,0,1.00,A,charge\n"
                       "2025-01-02,2025-01-07 00:00:00,CHF,102.00,2.95,99.05,B,charge\n");
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(reply.body["rows"][0]["date"], "2025-01-07");
  EXPECT_FALSE(reply.body["rows"][0].contains("currency"));
  EXPECT_EQ(reply.body["rows"][1]["currency"], "chf");
  EXPECT_EQ(reply.body["currency_warning"], "amounts are in CHF; this book is kept in US dollars");
}

// Amounts a spreadsheet may have mangled are flagged on their rows, and a statement with a
// running balance on every row offers the balance before it; keys sit in their documented places.
TEST_F(PreviewTest, WarnsAboutMangledAmountsAndOffersTheOpeningBalance) {
  // 1.5E+3 and 2E+9 are flagged as scientific notation, and the two amounts of a billion and more
  // are flagged as too large. -1000000000.00 sits exactly on the limit and gets no warning.
  // Opening balance: the first balance 1600.00 less the first amount 1500 gives 100.00, which is
  // 10000 cents.
  auto checking = preview("chase_checking", "1",
                          "Posting Date,Description,Amount,Balance\n"
                          "01/02/2026,A,1.5E+3,1600.00\n"
                          "01/03/2026,B,1000000000.01,1000001500.01\n"
                          "01/04/2026,C,-1000000000.00,500.01\n"
                          "01/05/2026,D,-2000000000,-1999999499.99\n"
                          "01/06/2026,E,2E+9,500.01\n");
  ASSERT_EQ(checking.status, 200) << checking.raw;
  std::vector<std::string> warnings;
  for (const auto& row : checking.body["rows"]) warnings.push_back(row.value("warning", ""));
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "amount written in scientific notation", "amount over $1,000,000,000", "",
                          "amount over $1,000,000,000", "amount written in scientific notation"}));
  EXPECT_TRUE(checking.raw.ends_with(R"(],"date_order_ambiguous":false,"opening_balance":10000})"
                                     "\n"))
      << checking.raw;

  // One row with an empty Balance is enough to drop opening_balance from the reply.
  auto missing = preview("chase_checking", "1",
                         "Posting Date,Description,Amount,Balance\n"
                         "01/02/2026,A,-1.00,99.00\n01/03/2026,B,-1.00,\n");
  ASSERT_EQ(missing.status, 200) << missing.raw;
  EXPECT_FALSE(missing.body.contains("opening_balance"));

  // Payout rows get the same amount warnings, written after currency on the row, while the
  // currency_warning closes the body.
  auto payout = preview("stripe_payout", "1",
                        "available_on,currency,gross,fee,net,description,reporting_category\n"
                        "2025-01-07,chf,1E2,0,100.00,B,charge\n");
  ASSERT_EQ(payout.status, 200) << payout.raw;
  EXPECT_NE(
      payout.raw.find(R"("currency":"chf","warning":"amount written in scientific notation"})"),
      std::string::npos)
      << payout.raw;
  EXPECT_NE(payout.raw.find(R"("currency_warning":"amounts are in CHF; this book is kept in US )"
                            R"(dollars"})"),
            std::string::npos)
      << payout.raw;
}

// Card rows are shown as the card moves (a purchase negative) and hashed as books imported
// earlier recorded them, over the negated amount, so those imports still flag them.
TEST_F(PreviewTest, CardRowsMatchTheHashesEarlierImportsRecorded) {
  // The -4.50 purchase is shown as -450 but hashed over +450, so a hash recorded by an earlier
  // import of this row still matches.
  const std::string csv =
      "Transaction Date,Post Date,Description,Category,Type,Amount,Memo\n"
      "12/8/2023,12/10/2023,Coffee,Food,Sale,-4.50,\n"
      "12/9/2023,12/10/2023,Payment Thank You,,Payment,100.00,\n";
  const std::string acct = std::to_string(checking_);
  auto first = preview("chase_credit", acct, csv);
  ASSERT_EQ(first.status, 200) << first.raw;
  EXPECT_EQ(first.body["rows"][0]["amount"], -450);
  EXPECT_EQ(first.body["rows"][1]["amount"], 10000);
  const std::string oldHash = store::computeHash(checking_, "2023-12-08", "Coffee", 450);
  EXPECT_EQ(first.body["rows"][0]["hash"], oldHash);
  EXPECT_FALSE(first.body["rows"][0]["duplicate"]);

  // Only the purchase's hash is recorded, so the payment row stays new.
  recordHashes({oldHash});
  auto again = preview("chase_credit", acct, csv);
  EXPECT_TRUE(again.body["rows"][0]["duplicate"]);
  EXPECT_FALSE(again.body["rows"][1]["duplicate"]);
}

TEST_F(PreviewTest, GenericFilesUseTheMappingOnlyWithDateAndDescription) {
  const std::string csv = "When,What,Out,In,Amount\n2024-01-05,Coffee,4.50,,1.00\n";
  struct Case {
    const char* name;
    std::vector<FormPart> mapping;
    int status;
    int64_t amount;
  };
  const Case kCases[] = {
      {"mapped debit and credit",
       {field("date_col", "When"), field("desc_col", "What"), field("debit_col", "Out"),
        field("credit_col", "In")},
       200,
       -450},
      {"mapped amount wins",
       {field("date_col", "When"), field("desc_col", "What"), field("amount_col", "Amount"),
        field("debit_col", "Out")},
       200,
       100},
      // Without a mapped date the fields are ignored and detection finds no date column.
      {"half mapped", {field("desc_col", "What"), field("amount_col", "Amount")}, 400, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto reply = preview("generic", "1", csv, c.mapping);
    ASSERT_EQ(reply.status, c.status) << reply.raw;
    if (c.status == 200) {
      EXPECT_EQ(reply.body["rows"][0]["amount"], c.amount);
    } else {
      EXPECT_EQ(reply.body["error"], "parse error: missing date column");
    }
  }
}

// Slashed dates are read in the order the file shows, or the user chose; a file that shows
// none is read month first and said to be ambiguous.
TEST_F(PreviewTest, GenericDatesFollowTheFilesOrderOrTheUsers) {
  // 13/09/2017 can only be day first, so the whole file is read day first and 01/09/2017 becomes
  // 2017-09-01 with no ambiguity.
  const std::string dayFirst = "Date,Details,Amount\n01/09/2017,A,1\n13/09/2017,B,2\n";
  const std::string either = "Date,Details,Amount\n07/12/2012,A,1\n";
  const std::string iso = "Date,Details,Amount\n2012-07-12,A,1\n";
  struct Case {
    const char* name;
    const std::string& csv;
    const char* dateFormat;  // nullptr: not sent
    const char* firstDate;
    bool ambiguous;
  };
  const Case kCases[] = {
      {"day first by a day over 12", dayFirst, nullptr, "2017-09-01", false},
      {"auto as sent", dayFirst, "auto", "2017-09-01", false},
      {"either order", either, nullptr, "2012-07-12", true},
      {"chosen day first", either, "dmy", "2012-12-07", false},
      {"chosen month first", either, "mdy", "2012-07-12", false},
      {"ISO dates only", iso, nullptr, "2012-07-12", false},
      {"year first keeps ISO", iso, "ymd", "2012-07-12", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<FormPart> more;
    if (c.dateFormat) more.push_back(field("date_format", c.dateFormat));
    auto reply = preview("generic", "1", c.csv, more);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(reply.body["rows"][0]["date"], c.firstDate);
    EXPECT_EQ(reply.body["date_order_ambiguous"], c.ambiguous);
  }

  // Forcing month first on the day-first file fails on the row whose month would be 13.
  auto monthFirstRefused = preview("generic", "1", dayFirst, {field("date_format", "mdy")});
  EXPECT_EQ(monthFirstRefused.body["error"],
            R"(parse error: parsing date "13/09/2017": unrecognized date format: 13/09/2017)");
  // An unknown date_format is refused while the options are read, before any parsing, so its
  // message has no "parse error:" prefix.
  auto unknown = preview("generic", "1", either, {field("date_format", "dd.mm.yyyy")});
  EXPECT_EQ(unknown.status, 400);
  EXPECT_EQ(unknown.body["error"], "invalid date_format: dd.mm.yyyy");
}

}  // namespace
}  // namespace tallyfox::handler
