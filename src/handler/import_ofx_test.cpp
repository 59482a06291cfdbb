// Bank downloads and remembered column mappings through the import endpoints on a temporary book.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "testutil/db.h"
#include "testutil/served_book.h"

namespace tallyfox::handler {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testutil::makeFormRequest;
using testutil::ServedBook;

// Short aliases for the testutil form-part builders, so each preview or headers request reads as a
// list of fields followed by one file.
const auto field = testutil::formField;
const auto file = testutil::formFile;

// Reads an OFX fixture in binary mode, so the parser sees the file's bytes and line endings
// unchanged.
std::string ofxFixture(const std::string& name) {
  std::ifstream in(fs::path(TALLYFOX_FIXTURES_DIR) / "ofx" / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A download of one bank statement holding `transactions` (STMTTRN aggregates).
std::string download(const std::string& transactions) {
  // Wraps the transactions in an SGML header and a single US-dollar bank statement for one
  // account, with leaf elements left unclosed as OFX SGML allows. It writes no balance aggregate,
  // which the preview test at 512 relies on for a reply without a stated balance.
  return "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD"
         "<BANKACCTFROM><ACCTID>77001234</BANKACCTFROM><BANKTRANLIST>" +
         transactions + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
}

// The amount goes into TRNAMT as raw text, so a test can pass a value the parser must refuse, such
// as "1,234.50".
std::string transaction(const std::string& date, const std::string& amount,
                        const std::string& fitid, const std::string& name) {
  return "<STMTTRN><DTPOSTED>" + date + "<TRNAMT>" + amount + "<FITID>" + fitid + "<NAME>" + name +
         "</STMTTRN>";
}

class DownloadTest : public ::testing::Test {
 protected:
  // Each test gets a fresh ServedBook; the two ids are looked up by code here so the tests can
  // name accounts without repeating the lookup.
  void SetUp() override {
    checking_ = book_.accountId("1010");
    savings_ = book_.accountId("1020");
  }

  ServedBook::Reply preview(const std::string& content, int64_t account,
                            std::vector<router::FormPart> extra = {}) const {
    // Format is always ofx. Parts in `extra` go after the file; the tests use them to choose a
    // statement by index.
    std::vector<router::FormPart> parts = {
        field("format", "ofx"), field("account_id", std::to_string(account)), file(content)};
    parts.insert(parts.end(), extra.begin(), extra.end());
    return book_.serve(makeFormRequest("/api/imports/preview", parts));
  }

  // Commits the preview rows of `content` that are not duplicates, as the client does.
  ServedBook::Reply commitPreview(const std::string& content, int64_t account) const {
    // Duplicate rows are still sent, marked skip, not left out. Every row carries its fitid so the
    // commit can record the bank's transaction ids.
    auto shown = preview(content, account);
    EXPECT_EQ(shown.status, 200) << shown.raw;
    json rows = json::array();
    for (const auto& row : shown.body["rows"]) {
      json sent = {{"date", row["date"]},     {"description", row["description"]},
                   {"amount", row["amount"]}, {"hash", row["hash"]},
                   {"fitid", row["fitid"]},   {"skip", row["duplicate"]}};
      rows.push_back(sent);
    }
    return book_.post(
        "/api/imports/commit",
        {{"format", "ofx"}, {"account_id", account}, {"filename", "download.qfx"}, {"rows", rows}});
  }

  // Returns each setting whose key starts with `prefix` as "key=value", in key order. The prefix
  // is pasted into the LIKE pattern as given.
  std::vector<std::string> settings(const std::string& prefix) const {
    return testutil::queryColumn(
        *book_.db(),
        "SELECT key || '=' || value FROM settings WHERE key LIKE '" + prefix + "%' ORDER BY key");
  }

  ServedBook book_;
  int64_t checking_ = 0;
  int64_t savings_ = 0;
};

TEST_F(DownloadTest, PreviewListsTheStatementsAndReadsTheChosenOne) {
  const std::string both = ofxFixture("two-statements.ofx");
  auto first = preview(both, checking_);
  ASSERT_EQ(first.status, 200) << first.raw;
  // Compares the reply from the date_order_ambiguous key to its end, which fixes the order of that
  // tail: statement 0 is a one-row bank statement in USD, statement 1 a two-row card statement in
  // CAD, and account numbers appear only as their last digits.
  EXPECT_EQ(first.raw.substr(first.raw.find(R"(],"date_order_ambiguous")")),
            R"(],"date_order_ambiguous":false,"statements":[)"
            R"({"index":0,"type":"bank","account":"…5566","currency":"USD","rows":1},)"
            R"({"index":1,"type":"credit_card","account":"…9876","currency":"CAD","rows":2}]})"
            "\n");
  EXPECT_EQ(first.body["rows"].size(), 1u);
  // fitid is the row's last key.
  EXPECT_NE(first.raw.find(R"("duplicate":false,"fitid":"A1"}])"), std::string::npos) << first.raw;

  // Choosing statement 1 reads the CAD card rows. Amounts are in cents (-2000). The row's currency
  // is lower case, and the reply adds a warning because the book is kept in US dollars.
  auto card = preview(both, checking_, {field("statement", "1")});
  ASSERT_EQ(card.status, 200) << card.raw;
  ASSERT_EQ(card.body["rows"].size(), 2u);
  const json& fuel = card.body["rows"][0];
  EXPECT_EQ(fuel["description"], "Fuel");
  EXPECT_EQ(fuel["amount"], -2000);
  EXPECT_EQ(fuel["currency"], "cad");
  EXPECT_EQ(fuel["fitid"], "B1");
  EXPECT_EQ(card.body["currency_warning"], "amounts are in CAD; this book is kept in US dollars");

  // An index past the end (2) and a negative one (-1) are both refused with 400, and the message
  // repeats the index as it was sent.
  for (const char* missing : {"2", "-1"}) {
    auto reply = preview(both, checking_, {field("statement", missing)});
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body, (json{{"error", fmt::format("statement {} not found", missing)}}));
  }
  // A thousands separator in TRNAMT fails the whole preview; the message counts transactions from
  // 1.
  auto broken = preview(download(transaction("20240102", "1,234.50", "F1", "x")), checking_);
  EXPECT_EQ(broken.status, 400);
  EXPECT_EQ(broken.body,
            (json{{"error", R"(parse error: transaction 1: invalid amount "1,234.50")"}}));
}

TEST_F(DownloadTest, PreviewCarriesTheStatedBalanceOnlyWhenTheFileHasOne) {
  // This fixture states a balance: 20029 cents on 2024-01-31. ends_with also checks that these two
  // keys come last, right after the statements list.
  auto stated = preview(ofxFixture("bank-sgml-102.ofx"), checking_);
  ASSERT_EQ(stated.status, 200) << stated.raw;
  EXPECT_EQ(stated.body["statement_balance"], 20029);
  EXPECT_EQ(stated.body["statement_date"], "2024-01-31");
  EXPECT_TRUE(stated.raw.ends_with(R"("rows":3}],"statement_balance":20029,)"
                                   R"("statement_date":"2024-01-31"})"
                                   "\n"));
  // With no balance in the file, both keys are left out entirely, not sent as null.
  auto unstated = preview(download(transaction("20240102", "1", "F1", "x")), checking_);
  ASSERT_EQ(unstated.status, 200) << unstated.raw;
  EXPECT_FALSE(unstated.body.contains("statement_balance"));
  EXPECT_FALSE(unstated.body.contains("statement_date"));
}

TEST_F(DownloadTest, ARedownloadIsFlaggedByTransactionIdUntilItsImportIsUndone) {
  const std::string january = download(transaction("20240105", "-12.00", "T1", "COFFEE SHOP") +
                                       transaction("20240106", "-30.00", "T2", "HARDWARE"));
  auto committed = commitPreview(january, checking_);
  ASSERT_EQ(committed.status, 201) << committed.raw;
  EXPECT_EQ(committed.body["format"], "ofx");
  const int64_t id = committed.body["id"];
  // The fitids of one import are kept in a single setting keyed by the import id and joined by a
  // line break. This is why the commit at 549 must refuse a fitid that contains a line break.
  EXPECT_EQ(settings("ofx_fitids:"),
            std::vector<std::string>{fmt::format("ofx_fitids:{}=T1\nT2", id)});
  // The imports row itself stores format "generic", yet the listing at 530 still reports ofx for
  // this import.
  EXPECT_EQ(testutil::queryColumn(*book_.db(), "SELECT format FROM imports"),
            std::vector<std::string>{"generic"});
  auto listed = book_.get("/api/imports");
  EXPECT_EQ(listed.body[0]["format"], "ofx");

  // The bank rewrote a description and added a day: the repeat is flagged by its id alone.
  const std::string overlap =
      download(transaction("20240106", "-30.00", "T2", "HARDWARE STORE #12") +
               transaction("20240107", "-5.00", "T3", "PARKING"));
  // T2 comes back with a longer description and is still flagged, so the match is made on fitid
  // and not on the text. T3 is new and is not flagged.
  auto again = preview(overlap, checking_);
  ASSERT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.body["rows"][0]["duplicate"], true);
  EXPECT_EQ(again.body["rows"][1]["duplicate"], false);
  // Another account's download may reuse the id.
  EXPECT_EQ(preview(overlap, savings_).body["rows"][0]["duplicate"], false);

  // Undoing the import removes its fitid setting, and after that the same download is no longer
  // flagged.
  auto undone = book_.call("DELETE", fmt::format("/api/imports/{}", id));
  ASSERT_EQ(undone.status, 200) << undone.raw;
  EXPECT_TRUE(settings("ofx_fitids:").empty());
  EXPECT_EQ(preview(overlap, checking_).body["rows"][0]["duplicate"], false);
}

TEST_F(DownloadTest, CommitRefusesATransactionIdWithALineBreak) {
  json row = {{"date", "2024-01-05"},
              {"description", "Coffee"},
              {"amount", -1200},
              {"hash", "h"},
              {"fitid", "T1\nT2"}};
  auto reply = book_.post("/api/imports/commit", {{"format", "ofx"},
                                                  {"account_id", checking_},
                                                  {"filename", "x.ofx"},
                                                  {"rows", json::array({row})}});
  // The error names the row (counted from 1) with its date and description, and no imports row is
  // written.
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.body,
            (json{{"error", R"(row 1 (2024-01-05 "Coffee"): fitid contains a line break)"}}));
  EXPECT_TRUE(testutil::queryColumn(*book_.db(), "SELECT id FROM imports").empty());
}

TEST_F(DownloadTest, HeadersAreReadForGenericFilesOnly) {
  const std::string csv = "Date,Description,Amount\n01/05/2024,Coffee,-4.50\n";
  struct Case {
    const char* name;
    std::vector<router::FormPart> parts;
  };
  // Three refusals: a bank-specific format; an OFX file sent with no format field; and an OFX
  // download labelled generic.
  const Case kCases[] = {
      {"another format", {field("format", "chase_checking"), file(csv)}},
      {"a download", {file(ofxFixture("card-xml-211.qfx"))}},
      {"a download said to be generic", {field("format", "generic"), file(download(""))}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto reply = book_.serve(makeFormRequest("/api/imports/headers", c.parts));
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body, (json{{"error", "headers are only read for generic files"}}));
  }
  // A plain CSV with format generic is the only kind this endpoint reads.
  auto generic =
      book_.serve(makeFormRequest("/api/imports/headers", {field("format", "generic"), file(csv)}));
  EXPECT_EQ(generic.status, 200) << generic.raw;
}

class MappingTest : public DownloadTest {
 protected:
  // Sends the given header line and one data row, with no format field; the check at 613 shows
  // such a request still gets 200.
  ServedBook::Reply headers(const std::string& headerRow) const {
    return book_.serve(
        makeFormRequest("/api/imports/headers", {file(headerRow + "\n2024-01-05,Coffee,4.50\n")}));
  }

  ServedBook::Reply commitMapped(int64_t account, const json& headerNames,
                                 const std::string& dateFormat) const {
    // One fixed row, plus a mapping from the When/What/Sum columns with debit and credit columns
    // left empty. `headerNames` is the header list as the client would send it.
    json row = {{"date", "2024-01-05"}, {"description", "Coffee"}, {"amount", -450}, {"hash", "h"}};
    json mapping = {{"headers", headerNames},   {"date_col", "When"}, {"desc_col", "What"},
                    {"amount_col", "Sum"},      {"debit_col", ""},    {"credit_col", ""},
                    {"date_format", dateFormat}};
    return book_.post("/api/imports/commit", {{"format", "generic"},
                                              {"account_id", account},
                                              {"filename", "bank.csv"},
                                              {"rows", json::array({row})},
                                              {"mapping", mapping}});
  }
};

TEST_F(MappingTest, ACommittedMappingComesBackForItsHeaderRowOnly) {
  EXPECT_EQ(headers("When,What,Sum").body["saved_mapping"], nullptr);

  // Saved with stray spaces around the header names. The lookup at 612 has spaces on other names
  // and still matches, so spaces are trimmed on both sides.
  ASSERT_EQ(commitMapped(checking_, {" When", "What ", "Sum"}, "ymd").status, 201);
  auto same = headers("When , What,Sum");
  ASSERT_EQ(same.status, 200) << same.raw;
  EXPECT_TRUE(same.raw.ends_with(
      R"("date_order_ambiguous":false,"saved_mapping":{"account_id":)" + std::to_string(checking_) +
      R"(,"date_col":"When","desc_col":"What","amount_col":"Sum","debit_col":"",)"
      R"("credit_col":"","date_format":"ymd"}})"
      "\n"))
      << same.raw;
  // An extra column, a change of case with a change of order, or a missing column each give no
  // saved mapping, so the layout must match exactly apart from spaces.
  for (const char* other : {"When,What,Sum,Balance", "what,When,Sum", "When,What"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(headers(other).body["saved_mapping"], nullptr);
  }

  // The newest commit of the layout wins.
  ASSERT_EQ(commitMapped(savings_, {"When", "What", "Sum"}, "dmy").status, 201);
  const json saved = headers("When,What,Sum").body["saved_mapping"];
  EXPECT_EQ(saved["account_id"], savings_);
  EXPECT_EQ(saved["date_format"], "dmy");
  EXPECT_EQ(settings("csv_mapping:").size(), 1u);
}

TEST_F(MappingTest, AMalformedMappingIsRefusedAndAFailedCommitSavesNone) {
  json row = {{"date", "2024-01-05"}, {"description", "Coffee"}, {"amount", -450}, {"hash", "h"}};
  // Header names sent as numbers make the body unreadable as a commit, giving "invalid JSON".
  auto malformed = book_.post("/api/imports/commit", {{"format", "generic"},
                                                      {"account_id", checking_},
                                                      {"rows", json::array({row})},
                                                      {"mapping", {{"headers", {1, 2}}}}});
  EXPECT_EQ(malformed.status, 400);
  EXPECT_EQ(malformed.body, (json{{"error", "invalid JSON"}}));

  // An account id that does not exist fails the commit, and no mapping is saved with it: a mapping
  // is stored only when its commit succeeds.
  auto failed = commitMapped(888888, {"When", "What", "Sum"}, "ymd");
  EXPECT_EQ(failed.status, 400) << failed.raw;
  EXPECT_TRUE(settings("csv_mapping:").empty());
}

}  // namespace
}  // namespace tallyfox::handler
