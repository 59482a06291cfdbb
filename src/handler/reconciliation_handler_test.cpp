/*
 * Tests the reconciliation endpoints end to end on a served book. The fixture inserts journal
 * entries straight into the database, balancing each posting with a line on an offset account,
 * then calls the API and checks both the JSON answer and the stored rows. snapshot() captures
 * every line status and reconciliation row, so refused requests can be shown to leave the database
 * untouched. The cases cover creation, candidate and later lines in the detail with cleared
 * balance and difference, finalizing with matching and unequal balances, list order, update
 * resets, toggling and error messages.
 */
#include "handler/reconciliation_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testutil/served_book.h"

namespace tallyfox::handler {
namespace {

using nlohmann::ordered_json;
using ::testing::MatchesRegex;

// Amounts are raw integers as stored, and status is written straight into recon_status.
struct Posting {
  const char* date;
  int64_t debit;
  int64_t credit;
  const char* status = "uncleared";
};

// A served book (requests pass the real router and wiring) with an offset account for the
// counterpart of every posting.
class ReconciliationApi : public ::testing::Test {
 protected:
  // The offset account's code stays apart from the R1xxx and R2xxx codes the tests add.
  void SetUp() override { offset_ = book_.addAccount("R3999", "Offsets", "equity"); }

  // Tests pass paths without the /api prefix, which is added here.
  testutil::ServedBook::Reply call(const std::string& method, const std::string& path,
                                   const std::string& body = "") const {
    return book_.call(method, "/api" + path, body);
  }

  // One entry with the posting on `accountId` and its counterpart on the offset account;
  // returns the posting's line id.
  int64_t post(int64_t accountId, const Posting& p, const char* memo = "") const {
    // Only the entry carries a date, so the posting's date reaches the detail listing through its
    // entry.
    int64_t entry =
        book_.insert("INSERT INTO journal_entries (date, memo) VALUES (?, 'entry')", p.date);
    int64_t line = book_.insert(
        "INSERT INTO journal_lines (entry_id, account_id, debit, credit, memo, recon_status) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        entry, accountId, p.debit, p.credit, memo, p.status);
    // Debit and credit are swapped so the entry balances. recon_status is left out, so the offset
    // line takes the table's default.
    book_.insert(
        "INSERT INTO journal_lines (entry_id, account_id, debit, credit) VALUES (?, ?, ?, ?)",
        entry, offset_, p.credit, p.debit);
    return line;
  }

  std::vector<int64_t> postAll(int64_t accountId, const std::vector<Posting>& postings) const {
    std::vector<int64_t> ids;
    // The ids come back in the same order as the postings, so tests can pair them by position.
    for (const auto& p : postings) ids.push_back(post(accountId, p));
    return ids;
  }

  std::string status(int64_t lineId) const {
    return book_.text("SELECT recon_status FROM journal_lines WHERE id = " +
                      std::to_string(lineId));
  }

  // Every line status and reconciliation row, to show a refused request changed nothing.
  std::string snapshot() const {
    // Both halves group_concat id-ordered subqueries, which makes the string deterministic; ifnull
    // writes '-' for a reconciliation not yet finalized.
    return book_.text(
               "SELECT group_concat(id || ':' || recon_status, ',') "
               "FROM (SELECT id, recon_status FROM journal_lines ORDER BY id)") +
           "|" +
           book_.text(
               "SELECT group_concat(id || ':' || account_id || ':' || statement_date || ':' || "
               "statement_bal || ':' || ifnull(reconciled_at, '-'), ',') "
               "FROM (SELECT * FROM reconciliations ORDER BY id)");
  }

  // Fails the test on any status but 201, yet still parses the body for an id.
  int64_t create(int64_t accountId, const char* date, int64_t bal) const {
    auto res = call(
        "POST", "/reconciliations",
        ordered_json{{"account_id", accountId}, {"statement_date", date}, {"statement_bal", bal}}
            .dump());
    EXPECT_EQ(res.status, 201) << res.raw;
    return ordered_json::parse(res.raw)["id"].get<int64_t>();
  }

  testutil::ServedBook::Reply put(int64_t id, const std::vector<int64_t>& cleared,
                                  bool finalize) const {
    // Both keys are always sent, so every call states finalize explicitly.
    return call("PUT", "/reconciliations/" + std::to_string(id),
                ordered_json{{"cleared_line_ids", cleared}, {"finalize", finalize}}.dump());
  }

  testutil::ServedBook book_;
  int64_t offset_ = 0;
};

// ordered_json keeps insertion order, so comparing keys also checks the field order of the answer.
std::vector<std::string> keys(const ordered_json& object) {
  std::vector<std::string> names;
  for (const auto& item : object.items()) names.push_back(item.key());
  return names;
}

std::vector<int64_t> lineIds(const ordered_json& detail, const char* list = "lines") {
  std::vector<int64_t> ids;
  // An empty candidate list is serialized as null, and this turns it into an empty vector.
  if (detail[list].is_null()) return ids;
  for (const auto& line : detail[list]) ids.push_back(line["id"].get<int64_t>());
  return ids;
}

TEST_F(ReconciliationApi, CreateAnswersTheOpenReconciliation) {
  int64_t bank = book_.addAccount("R1010", "Checking", "asset");
  // The unknown "extra" field is ignored, and a negative statement balance is accepted as it
  // stands.
  auto res = call("POST", "/reconciliations",
                  R"({"account_id":)" + std::to_string(bank) +
                      R"(,"statement_date":"2026-01-31","statement_bal":-42,"extra":true})");
  ASSERT_EQ(res.status, 201) << res.raw;
  EXPECT_EQ(res.response.header("Content-Type"), "application/json");
  auto json = ordered_json::parse(res.raw);
  EXPECT_EQ(keys(json), (std::vector<std::string>{"id", "account_id", "statement_date",
                                                  "statement_bal", "reconciled_at", "created_at"}));
  EXPECT_EQ(json["account_id"], bank);
  EXPECT_EQ(json["statement_date"], "2026-01-31");
  EXPECT_EQ(json["statement_bal"], -42);
  EXPECT_TRUE(json["reconciled_at"].is_null());
  // created_at has a space between date and time, unlike reconciled_at in the finalize answer.
  EXPECT_THAT(json["created_at"].get<std::string>(),
              MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

TEST_F(ReconciliationApi, DetailListsCandidatesUpToTheStatementDate) {
  int64_t bank = book_.addAccount("R1010", "Checking", "asset");
  int64_t other = book_.addAccount("R1020", "Savings", "asset");
  // Inserted out of date order: the listing follows entry dates.
  int64_t late = post(bank, {"2026-01-20", 0, 5000, "cleared"}, "fee");
  int64_t early = post(bank, {"2026-01-05", 30000, 0}, "deposit");
  // On the statement date itself: listed, and after the line that came first by date.
  int64_t onTheDay = post(bank, {"2026-01-31", 1, 0});
  // Reconciled before the date: not a candidate, but counted in cleared_bal.
  post(bank, {"2025-12-20", 10000, 0, "reconciled"});
  int64_t afterCleared = post(bank, {"2026-02-01", 777, 0, "cleared"});
  post(bank, {"2026-03-01", 888, 0, "reconciled"});
  int64_t afterUncleared = post(bank, {"2026-02-01", 1, 0});
  // Cleared on the other account, within the dates, yet absent from both lists and from the
  // balance.
  post(other, {"2026-01-06", 999, 0, "cleared"});
  int64_t id = create(bank, "2026-01-31", 40000);

  auto res = call("GET", "/reconciliations/" + std::to_string(id));
  ASSERT_EQ(res.status, 200) << res.raw;
  auto json = ordered_json::parse(res.raw);
  EXPECT_EQ(keys(json), (std::vector<std::string>{
                            "id", "account_id", "statement_date", "statement_bal", "reconciled_at",
                            "created_at", "lines", "later_lines", "cleared_bal", "difference"}));
  EXPECT_EQ(lineIds(json), (std::vector<int64_t>{early, late, onTheDay}));
  // Uncleared and cleared lines after the statement date, in date order; reconciled ones are done.
  EXPECT_EQ(lineIds(json, "later_lines"), (std::vector<int64_t>{afterCleared, afterUncleared}));
  EXPECT_EQ(json["later_lines"][1]["date"], "2026-02-01");
  // Cleared candidates plus reconciled lines up to the date, raw: 10000 - 5000.
  EXPECT_EQ(json["cleared_bal"], 5000);
  // Statement 40000 minus cleared 5000.
  EXPECT_EQ(json["difference"], 35000);
  // entry_id is copied from the answer because post() does not return it.
  EXPECT_EQ(json["lines"][0].dump(), ordered_json({{"id", early},
                                                   {"entry_id", json["lines"][0]["entry_id"]},
                                                   {"account_id", bank},
                                                   {"account_name", "Checking"},
                                                   {"account_code", "R1010"},
                                                   {"debit", 30000},
                                                   {"credit", 0},
                                                   {"memo", "deposit"},
                                                   {"recon_status", "uncleared"},
                                                   {"date", "2026-01-05"},
                                                   {"entry_memo", "entry"}})
                                         .dump());
}

TEST_F(ReconciliationApi, DetailWithoutCandidatesHasNullLines) {
  int64_t bank = book_.addAccount("R1010", "Checking", "asset");
  // Cleared balance counts only the first two: 2500 - 500 = 2000. The February line is after the
  // date, giving a difference of 3000 - 2000 = 1000.
  post(bank, {"2026-01-02", 2500, 0, "reconciled"});
  post(bank, {"2026-01-03", 0, 500, "reconciled"});
  post(bank, {"2026-02-03", 100, 0, "reconciled"});
  int64_t id = create(bank, "2026-01-31", 3000);

  auto json = ordered_json::parse(call("GET", "/reconciliations/" + std::to_string(id)).raw);
  // With no candidates, lines is null while later_lines is an empty array; the two lists serialize
  // emptiness differently.
  EXPECT_TRUE(json["lines"].is_null());
  EXPECT_EQ(json["later_lines"].dump(), "[]") << "the later line is reconciled";
  EXPECT_EQ(json["cleared_bal"], 2000);
  EXPECT_EQ(json["difference"], 1000);
}

TEST_F(ReconciliationApi, FinalizeReconcilesWhenClearedBalanceMatches) {
  struct Case {
    const char* name;
    const char* type;
    std::vector<Posting> postings;
    int64_t statementBal;
  };
  // Credits count negative: the card gives 0 - 7000 - 5000 = -12000. The third case gives 10000
  // reconciled - 2500 = 7500.
  const Case kCases[] = {
      {"bank deposits", "asset", {{"2026-01-05", 30000, 0}, {"2026-01-09", 20000, 0}}, 50000},
      // A card statement showing 12000 owed is entered as a raw, negative balance.
      {"card charges", "liability", {{"2026-01-05", 0, 7000}, {"2026-01-09", 0, 5000}}, -12000},
      {"earlier reconciled line counts",
       "asset",
       {{"2025-12-01", 10000, 0, "reconciled"}, {"2026-01-05", 0, 2500}},
       7500},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // All cases share one book, so each gets its own code: R190, R191, R192.
    std::string code = "R19" + std::to_string(n++);
    int64_t acct = book_.addAccount(code.c_str(), c.name, c.type);
    auto lines = postAll(acct, c.postings);
    // A debit of 1 that is not in the put list, so it stays out of cleared_bal and remains listed
    // afterwards.
    int64_t open = post(acct, {"2026-01-15", 1, 0});  // left uncleared: stays a candidate
    int64_t id = create(acct, "2026-01-31", c.statementBal);

    auto res = put(id, lines, true);
    ASSERT_EQ(res.status, 200) << res.raw;
    auto json = ordered_json::parse(res.raw);
    std::string stored =
        book_.text("SELECT reconciled_at FROM reconciliations WHERE id = " + std::to_string(id));
    // The stored form is "YYYY-MM-DD HH:MM:SS", and the answer gives the same instant with T and
    // Z.
    ASSERT_EQ(stored.size(), 19u);
    EXPECT_EQ(json["reconciled_at"], stored.substr(0, 10) + "T" + stored.substr(11) + "Z");
    EXPECT_EQ(json["cleared_bal"], c.statementBal);
    EXPECT_EQ(json["difference"], 0);
    EXPECT_EQ(lineIds(json), (std::vector<int64_t>{open}));
    for (int64_t line : lines) EXPECT_EQ(status(line), "reconciled");
    EXPECT_EQ(status(open), "uncleared");

    std::string before = snapshot();
    // Once finalized, even a plain save is refused, and snapshot shows nothing moved.
    auto again = put(id, {open}, false);
    EXPECT_EQ(again.status, 400);
    EXPECT_EQ(again.raw, "{\"error\":\"reconciliation already finalized\"}\n");
    EXPECT_EQ(snapshot(), before);
    // Toggling a line the finalize made reconciled is refused as well.
    auto toggle = call("PATCH", "/journal-lines/" + std::to_string(lines[0]) + "/recon");
    EXPECT_EQ(toggle.status, 400);
    EXPECT_EQ(toggle.raw, "{\"error\":\"cannot toggle reconciled line\"}\n");
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(ReconciliationApi, FinalizeWithUnequalBalancesChangesNothing) {
  struct Case {
    const char* name;
    const char* type;
    std::vector<Posting> postings;
    int64_t statementBal;
    const char* message;
  };
  // Short by one: 30000 + 19999 = 49999. A positive 12000 on a liability never matches the -12000
  // that its credit produces. In the dated case only the 100 counts.
  const Case kCases[] = {
      {"one cent short",
       "asset",
       {{"2026-01-05", 30000, 0}, {"2026-01-09", 19999, 0}},
       50000,
       "cannot finalize: cleared balance (49999) does not match statement balance (50000)"},
      {"card owed entered as positive",
       "liability",
       {{"2026-01-05", 0, 12000}},
       12000,
       "cannot finalize: cleared balance (-12000) does not match statement balance (12000)"},
      // Cleared after the statement date: reset and re-cleared, but not counted.
      {"line after the statement date",
       "asset",
       {{"2026-01-05", 100, 0}, {"2026-02-05", 900, 0}},
       1000,
       "cannot finalize: cleared balance (100) does not match statement balance (1000)"},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string code = "R29" + std::to_string(n++);
    int64_t acct = book_.addAccount(code.c_str(), c.name, c.type);
    auto lines = postAll(acct, c.postings);
    // Cleared by an earlier save and not listed now: the failed request's reset must not stick.
    int64_t kept = post(acct, {"2026-01-10", 0, 1, "cleared"});
    int64_t id = create(acct, "2026-01-31", c.statementBal);
    std::string before = snapshot();

    auto res = put(id, lines, true);
    EXPECT_EQ(res.status, 400);
    EXPECT_EQ(ordered_json::parse(res.raw), ordered_json({{"error", c.message}}));
    // Line statuses and the reconciliation row, reconciled_at included, are all unchanged.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(status(kept), "cleared");
  }
}

// A line cleared for a later statement keeps its tick: finalizing reconciles only what the
// statement covers.
TEST_F(ReconciliationApi, FinalizeReconcilesOnlyLinesUpToTheStatementDate) {
  int64_t bank = book_.addAccount("R1010", "Checking", "asset");
  int64_t covered = post(bank, {"2026-01-05", 30000, 0});
  int64_t onTheDay = post(bank, {"2026-01-31", 0, 1000});
  int64_t later = post(bank, {"2026-02-02", 500, 0});
  // 30000 - 1000 = 29000, so finalize succeeds while the February line is ignored.
  int64_t id = create(bank, "2026-01-31", 29000);

  auto res = put(id, {covered, onTheDay, later}, true);
  ASSERT_EQ(res.status, 200) << res.raw;
  EXPECT_EQ(status(covered), "reconciled");
  EXPECT_EQ(status(onTheDay), "reconciled");
  // Cleared by the same request, but after the date, so it is not reconciled.
  EXPECT_EQ(status(later), "cleared");
  auto json = ordered_json::parse(res.raw);
  EXPECT_EQ(lineIds(json, "later_lines"), (std::vector<int64_t>{later}));
  EXPECT_EQ(json["later_lines"][0]["recon_status"], "cleared");
}

TEST_F(ReconciliationApi, ListShowsTheAccountsReconciliationsNewestStatementFirst) {
  int64_t bank = book_.addAccount("R1010", "Checking", "asset");
  int64_t other = book_.addAccount("R1020", "Savings", "asset");
  int64_t january = create(bank, "2026-01-31", 0);
  int64_t march = create(bank, "2026-03-31", 0);
  int64_t februaryFirst = create(bank, "2026-02-28", 0);
  // Same statement date as februaryFirst; the later-created one is listed first.
  int64_t februaryAgain = create(bank, "2026-02-28", 0);
  create(other, "2026-04-30", 0);
  // The bank has no postings, so a cleared balance of 0 matches the 0 statement and finalize
  // succeeds.
  ASSERT_EQ(put(january, {}, true).status, 200);

  auto res = call("GET", "/reconciliations?account_id=" + std::to_string(bank));
  ASSERT_EQ(res.status, 200) << res.raw;
  auto json = ordered_json::parse(res.raw);
  std::vector<int64_t> ids;
  for (const auto& item : json) ids.push_back(item["id"].get<int64_t>());
  EXPECT_EQ(ids, (std::vector<int64_t>{march, februaryAgain, februaryFirst, january}));
  EXPECT_EQ(keys(json[0]),
            (std::vector<std::string>{"id", "account_id", "statement_date", "statement_bal",
                                      "reconciled_at", "created_at"}));
  EXPECT_TRUE(json[0]["reconciled_at"].is_null());
  EXPECT_TRUE(json[3]["reconciled_at"].is_string()) << "finished ones are listed too";

  // An unknown account is not an error: it yields 200 with an empty array.
  auto none = call("GET", "/reconciliations?account_id=424242");
  EXPECT_EQ(none.status, 200);
  EXPECT_EQ(none.raw, "[]\n");

  struct Case {
    std::string query;
    std::string message;
  };
  // An empty value counts as missing; 1.5 is not an integer; the 20-digit value is beyond int64.
  const Case kCases[] = {
      {"", "account_id is required"},
      {"?account_id=", "account_id is required"},
      {"?account_id=abc", "invalid account_id: abc"},
      {"?account_id=1.5", "invalid account_id: 1.5"},
      {"?account_id=99999999999999999999", "invalid account_id: 99999999999999999999"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.query);
    auto refused = call("GET", "/reconciliations" + c.query);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(ordered_json::parse(refused.raw), ordered_json({{"error", c.message}}));
  }
}

TEST_F(ReconciliationApi, UpdateResetsThenClearsTheListedLines) {
  int64_t bank = book_.addAccount("R1010", "Checking", "asset");
  int64_t other = book_.addAccount("R1020", "Savings", "asset");
  // a uncleared, b cleared, later cleared after the date, done reconciled before it, foreign on
  // another account.
  int64_t a = post(bank, {"2026-01-05", 100, 0});
  int64_t b = post(bank, {"2026-01-06", 200, 0, "cleared"});
  int64_t later = post(bank, {"2026-03-06", 400, 0, "cleared"});
  int64_t done = post(bank, {"2025-12-06", 300, 0, "reconciled"});
  int64_t foreign = post(other, {"2026-01-07", 500, 0});
  int64_t id = create(bank, "2026-01-31", 999);

  // Lines of another account, reconciled lines and unknown ids are skipped silently.
  auto res = put(id, {a, foreign, done, 987654}, false);
  ASSERT_EQ(res.status, 200) << res.raw;
  EXPECT_EQ(status(a), "cleared");
  // b was cleared but is not listed, so the reset leaves it uncleared.
  EXPECT_EQ(status(b), "uncleared");
  EXPECT_EQ(status(later), "uncleared");  // reset whatever its date
  EXPECT_EQ(status(done), "reconciled");
  EXPECT_EQ(status(foreign), "uncleared");
  auto json = ordered_json::parse(res.raw);
  EXPECT_TRUE(json["reconciled_at"].is_null());
  // a 100 plus done's reconciled 300; later is after the date and reset anyway. Difference 999 -
  // 400 = 599.
  EXPECT_EQ(json["cleared_bal"], 400);
  EXPECT_EQ(json["difference"], 599);

  // The reset comes first, so a listed line that was already cleared stays cleared.
  ASSERT_EQ(put(id, {a}, false).status, 200);
  EXPECT_EQ(status(a), "cleared");

  // With no cleared_line_ids the save only resets, so a returns to uncleared while reconciled
  // lines stay.
  ASSERT_EQ(call("PUT", "/reconciliations/" + std::to_string(id), "{}").status, 200);
  EXPECT_EQ(status(a), "uncleared");
  EXPECT_EQ(status(done), "reconciled");
}

TEST_F(ReconciliationApi, ToggleFlipsClearedAndAnswersTheLine) {
  int64_t card = book_.addAccount("R2010", "Visa", "liability");
  int64_t line = post(card, {"2026-01-05", 0, 1234}, "coffee");
  // Starting uncleared, each PATCH flips the status: cleared, then uncleared, then cleared again.
  const char* kExpected[] = {"cleared", "uncleared", "cleared"};
  for (const char* expected : kExpected) {
    SCOPED_TRACE(expected);
    auto res = call("PATCH", "/journal-lines/" + std::to_string(line) + "/recon");
    ASSERT_EQ(res.status, 200) << res.raw;
    auto json = ordered_json::parse(res.raw);
    // The toggle answer lacks the date and entry_memo fields that detail lines carry.
    EXPECT_EQ(keys(json), (std::vector<std::string>{"id", "entry_id", "account_id", "account_name",
                                                    "account_code", "debit", "credit", "memo",
                                                    "recon_status"}));
    EXPECT_EQ(json["id"], line);
    EXPECT_EQ(json["account_name"], "Visa");
    EXPECT_EQ(json["account_code"], "R2010");
    EXPECT_EQ(json["credit"], 1234);
    EXPECT_EQ(json["recon_status"], expected);
    EXPECT_EQ(status(line), expected);
  }
}

TEST_F(ReconciliationApi, RefusedRequestsAnswerTheirMessageAndChangeNothing) {
  int64_t bank = book_.addAccount("R1010", "Checking", "asset");
  int64_t line = post(bank, {"2026-01-05", 100, 0, "cleared"});
  // The statement equals the one cleared line, so a well-formed finalize would have succeeded; the
  // bad-JSON case with finalize must not reach it.
  std::string id = std::to_string(create(bank, "2026-01-31", 100));
  struct Case {
    std::string method;
    std::string path;
    std::string body;
    int status;
    std::string message;
  };
  // Ids that are non-numeric, carry trailing text or run to 20 digits give "invalid id". Numbers
  // sent as strings, fractions, a non-array list, a string flag or a non-object body give "invalid
  // JSON". The large negative balance is refused with the limit stated in the message.
  const Case kCases[] = {
      {"GET", "/reconciliations/abc", "", 400, "invalid id"},
      {"GET", "/reconciliations/99999999999999999999", "", 400, "invalid id"},
      {"GET", "/reconciliations/424242", "", 404, "reconciliation not found"},
      {"PUT", "/reconciliations/1x", "{}", 400, "invalid id"},
      {"PUT", "/reconciliations/424242", R"({"finalize":true})", 404, "reconciliation not found"},
      {"PUT", "/reconciliations/" + id, "{", 400, "invalid JSON"},
      {"PUT", "/reconciliations/" + id, R"({"cleared_line_ids":["1"],"finalize":true})", 400,
       "invalid JSON"},
      {"PUT", "/reconciliations/" + id, R"({"cleared_line_ids":[1.5]})", 400, "invalid JSON"},
      {"PUT", "/reconciliations/" + id, R"({"cleared_line_ids":7})", 400, "invalid JSON"},
      {"PUT", "/reconciliations/" + id, R"({"finalize":"true"})", 400, "invalid JSON"},
      {"POST", "/reconciliations", "[]", 400, "invalid JSON"},
      {"POST", "/reconciliations", R"({"account_id":1,"statement_bal":1.5})", 400, "invalid JSON"},
      {"POST", "/reconciliations", R"({"account_id":"1"})", 400, "invalid JSON"},
      {"POST", "/reconciliations",
       R"({"account_id":1,"statement_date":"2026-01-31","statement_bal":-100000000000001})", 400,
       "statement_bal is out of range (at most 1000000000000.00)"},
      {"POST", "/reconciliations", R"({"account_id":424242,"statement_date":"2026-01-31"})", 400,
       "account 424242 not found"},
      {"PATCH", "/journal-lines/abc/recon", "", 400, "invalid id"},
      {"PATCH", "/journal-lines/424242/recon", "", 400, "journal line 424242 not found"},
  };
  // A single snapshot taken before the loop, so every case is checked against the original state
  // and not against the previous case's state.
  std::string before = snapshot();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    auto res = call(c.method, c.path, c.body);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(ordered_json::parse(res.raw), ordered_json({{"error", c.message}}));
    EXPECT_EQ(snapshot(), before);
  }
  // The cleared line survived every refused request, including the finalizing one with bad ids.
  EXPECT_EQ(status(line), "cleared");
}

}  // namespace
}  // namespace tallyfox::handler
