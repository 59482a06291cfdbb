/*
 * Drives the journal endpoints end to end through a served test book, checking status codes, exact
 * error texts and the JSON sent back. Before each test the JournalApi fixture adds a rent and a
 * sales account and posts two balanced entries. expectRefused takes a snapshot of the book state
 * before a call, so each refused request is also shown to leave the book unchanged. Tests often
 * set up cleared, reconciled or inactive rows with direct SQL, then call the API and read the
 * result back through GET or SQL. Table-driven cases use SCOPED_TRACE so a failing row is named in
 * the output.
 */
#include "handler/journal_handler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testutil/served_book.h"

namespace tallyfox::handler {
namespace {

using nlohmann::json;

// Accounts of the default chart.
constexpr int64_t kCashAndBank = 1;  // placeholder
// Ids from the default chart; several tests make id 3 inactive through SQL when they need an
// inactive account.
constexpr int64_t kChecking = 2;
constexpr int64_t kSavings = 3;

// Builds one request line in the create body's shape; the default empty memo keeps the field
// present, and the stored line echoes it as an empty string.
json line(int64_t accountId, int64_t debit, int64_t credit, const std::string& memo = "") {
  return {{"account_id", accountId}, {"debit", debit}, {"credit", credit}, {"memo", memo}};
}

// Path of one entry; the reverse endpoint is this path plus "/reverse".
std::string entryPath(int64_t id) { return "/api/journal-entries/" + std::to_string(id); }

// A book with a rent entry (checking credit 1000, rent debit 1000) and a sale entry.
class JournalApi : public ::testing::Test {
 protected:
  // Runs before every test, so each test starts with rent (1000 out of checking) and a sale (2500
  // into checking), with rent_ and sale_ holding the entries as the create endpoint returned them.
  void SetUp() override {
    rentAccount_ = book_.postAccount("6999", "Rent", "expense");
    salesAccount_ = book_.postAccount("4999", "Sales", "income");
    rent_ = book_.postEntry("2026-03-01", "Rent",
                            {line(rentAccount_, 1000, 0, "march"), line(kChecking, 0, 1000)});
    sale_ = book_.postEntry("2026-03-05", "Sale",
                            {line(kChecking, 2500, 0), line(salesAccount_, 0, 2500)});
  }

  // Reads the id the server gave a line, indexed in the order the entry's lines were posted.
  int64_t lineId(const json& entry, int index) const { return entry["lines"][index]["id"]; }
  std::string lineIdText(const json& entry, int index) const {
    return std::to_string(lineId(entry, index));
  }

  // Runs `method` on `target` and expects a refusal with `status` and `message` that
  // leaves the book as it was.
  void expectRefused(const char* method, const std::string& target, const std::string& body,
                     int status, const std::string& message) {
    // Comparing against this snapshot after the call fails the test on any partial write, even
    // when status and message match.
    std::string before = book_.bookState();
    auto reply = book_.call(method, target, body);
    EXPECT_EQ(reply.status, status) << reply.raw;
    EXPECT_EQ(reply.body["error"], message);
    EXPECT_EQ(book_.bookState(), before);
  }

  // gtest builds a new fixture for every test, so this book is built anew each time.
  testutil::ServedBook book_;
  int64_t rentAccount_ = 0;
  int64_t salesAccount_ = 0;
  json rent_;
  json sale_;
};

TEST_F(JournalApi, CreateAnswersTheStoredEntry) {
  auto id = rent_["id"].get<int64_t>();
  auto reply = book_.get(entryPath(id));
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, rent_);
  // Compares the raw text up to created_at, which fixes key order and the null ref_entry_id and
  // reversed_by; everything from created_at on is left out.
  EXPECT_EQ(reply.raw.substr(0, reply.raw.find(",\"created_at\"")),
            "{\"id\":" + std::to_string(id) +
                ",\"date\":\"2026-03-01\",\"memo\":\"Rent\",\"source\":\"manual\","
                "\"ref_entry_id\":null,\"reversed_by\":null,\"lines\":[{\"id\":" +
                lineIdText(rent_, 0) + ",\"entry_id\":" + std::to_string(id) +
                ",\"account_id\":" + std::to_string(rentAccount_) +
                ",\"account_name\":\"Rent\",\"account_code\":\"6999\",\"debit\":1000,"
                "\"credit\":0,\"memo\":\"march\",\"recon_status\":\"uncleared\"},{\"id\":" +
                lineIdText(rent_, 1) + ",\"entry_id\":" + std::to_string(id) +
                ",\"account_id\":2,\"account_name\":\"Checking\",\"account_code\":\"1010\","
                "\"debit\":0,\"credit\":1000,\"memo\":\"\",\"recon_status\":\"uncleared\"}]");
  EXPECT_EQ(rent_["lines"][1]["recon_status"], "uncleared");
}

TEST_F(JournalApi, RefusedCreateWritesNothing) {
  // Makes the savings account (id 3) inactive for the inactive-account case.
  book_.exec("UPDATE accounts SET active = 0 WHERE id = 3");
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* name;
    json lines;
    const char* message;
  };
  // Amounts are in cents: the limit 1000000000000.00 is 100'000'000'000'000, so
  // 100'000'000'000'001 is one cent over. Four int64 maxima would overflow any sum, yet the
  // expected message is the range error on lines[0], and a negative credit past the limit also
  // gets the range error, not the sign error.
  const Case kCases[] = {
      {"one line", {line(kChecking, 100, 0)}, "journal entry must have at least 2 lines"},
      {"no lines", json::array(), "journal entry must have at least 2 lines"},
      {"unequal sums",
       {line(kChecking, 1000, 0), line(rentAccount_, 0, 999)},
       "debits (1000) must equal credits (999)"},
      {"both sides",
       {line(kChecking, 500, 500), line(rentAccount_, 0, 0)},
       "each line must have exactly one of debit or credit nonzero"},
      {"neither side",
       {line(kChecking, 100, 0), line(rentAccount_, 0, 0)},
       "each line must have exactly one of debit or credit nonzero"},
      {"negative sides",
       {line(kChecking, -500, 0), line(rentAccount_, 0, -500)},
       "debit and credit must be non-negative"},
      {"the largest integer",
       {line(kChecking, kMax, 0), line(kChecking, kMax, 0), line(rentAccount_, 0, kMax),
        line(rentAccount_, 0, kMax)},
       "lines[0].debit is out of range (at most 1000000000000.00)"},
      {"beyond a trillion dollars",
       {line(kChecking, 100'000'000'000'001, 0), line(rentAccount_, 0, 100'000'000'000'001)},
       "lines[0].debit is out of range (at most 1000000000000.00)"},
      {"a negative beyond the limit",
       {line(kChecking, 100, 0), line(rentAccount_, 0, -100'000'000'000'001)},
       "lines[1].credit is out of range (at most 1000000000000.00)"},
      {"inactive account",
       {line(kChecking, 100, 0), line(kSavings, 0, 100)},
       "account 3 not found or inactive"},
      {"unknown account",
       {line(99999, 100, 0), line(kChecking, 0, 100)},
       "account 99999 not found or inactive"},
      {"placeholder",
       {line(kChecking, 100, 0), line(kCashAndBank, 0, 100)},
       "account 1 is a placeholder (category header) and cannot be posted to"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    json body = {{"date", "2026-04-01"}, {"memo", "x"}, {"lines", c.lines}};
    expectRefused("POST", "/api/journal-entries", body.dump(), 400, c.message);
  }
  // A fractional or string amount, lines that are not an array of objects, or a numeric date fail
  // parsing and get the generic "invalid JSON" reply.
  const char* kBadBodies[] = {
      R"({"date":"2026-04-01","lines":[{"account_id":2,"debit":10.5,"credit":0}]})",
      R"({"date":"2026-04-01","lines":[{"account_id":2,"debit":"100","credit":0}]})",
      R"({"date":"2026-04-01","lines":{"account_id":2}})",
      R"({"date":"2026-04-01","lines":[7]})",
      R"({"date":5})",
  };
  for (const char* body : kBadBodies) {
    SCOPED_TRACE(body);
    expectRefused("POST", "/api/journal-entries", body, 400, "invalid JSON");
  }
}

TEST_F(JournalApi, UpdateChangesDateMemoAndAmountsTogether) {
  auto id = rent_["id"].get<int64_t>();
  // A cleared line stays editable, and the update must keep its recon_status, as checked below.
  book_.exec("UPDATE journal_lines SET recon_status = 'cleared' WHERE id = " +
             lineIdText(rent_, 1));
  // Lines are matched by id, and only the changed side is sent; raising both sides to 1200 keeps
  // the entry balanced.
  auto reply = book_.put(entryPath(id), {{"date", "2026-03-02"},
                                         {"memo", "Rent, corrected"},
                                         {"lines",
                                          {{{"id", lineId(rent_, 0)}, {"debit", 1200}},
                                           {{"id", lineId(rent_, 1)}, {"credit", 1200}}}}});
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(reply.body["date"], "2026-03-02");
  EXPECT_EQ(reply.body["memo"], "Rent, corrected");
  EXPECT_EQ(reply.body["lines"][0]["debit"], 1200);
  EXPECT_EQ(reply.body["lines"][1]["credit"], 1200);
  EXPECT_EQ(reply.body["lines"][1]["recon_status"], "cleared");
  EXPECT_EQ(book_.get(entryPath(id)).body, reply.body);

  // A null date counts as absent and keeps the stored date while only the memo changes.
  auto memoOnly = book_.put(entryPath(id), {{"memo", "Rent"}, {"date", nullptr}});
  EXPECT_EQ(memoOnly.body["memo"], "Rent");
  EXPECT_EQ(memoOnly.body["date"], "2026-03-02");
}

TEST_F(JournalApi, RefusedUpdateChangesNothing) {
  auto id = rent_["id"].get<int64_t>();
  // Reconciling a sale line sets up the case that refuses to edit it.
  book_.exec("UPDATE journal_lines SET recon_status = 'reconciled' WHERE id = " +
             lineIdText(sale_, 0));
  auto amounts = [](int64_t lineId, int64_t debit, int64_t credit) {
    return json{{"id", lineId}, {"debit", debit}, {"credit", credit}};
  };
  struct Case {
    const char* name;
    int64_t entry;
    json body;
    std::string message;
  };
  // The first case shows that a new date is not saved when the amounts fail to balance (1500 debit
  // against the untouched 1000 credit); "later line both sides" shows every line is checked, not
  // only the first.
  const Case kCases[] = {
      {"unbalancing amount with a new date",
       id,
       {{"date", "2027-01-01"}, {"lines", {amounts(lineId(rent_, 0), 1500, 0)}}},
       "entry would not balance: debits=1500 credits=1000"},
      {"line of another entry",
       id,
       {{"memo", "x"}, {"lines", {amounts(lineId(sale_, 1), 0, 1000)}}},
       "journal line " + lineIdText(sale_, 1) + " does not belong to entry " + std::to_string(id)},
      {"unknown line", id, {{"lines", {amounts(99999, 10, 0)}}}, "journal line 99999 not found"},
      {"later line both sides, first line fine",
       id,
       {{"lines", {amounts(lineId(rent_, 0), 1000, 0), amounts(lineId(rent_, 1), 5, 5)}}},
       "each line must have exactly one of debit or credit nonzero"},
      {"negative amount",
       id,
       {{"lines", {amounts(lineId(rent_, 0), -1000, 0)}}},
       "debit and credit must be non-negative"},
      {"second line beyond the limit",
       id,
       {{"lines",
         {amounts(lineId(rent_, 0), 1000, 0), amounts(lineId(rent_, 1), 0, 100'000'000'000'001)}}},
       "lines[1].credit is out of range (at most 1000000000000.00)"},
      {"reconciled line",
       sale_["id"],
       {{"lines", {amounts(lineId(sale_, 0), 2500, 0)}}},
       "cannot edit reconciled line " + lineIdText(sale_, 0)},
      {"memo on a missing entry", 99999, {{"memo", "x"}}, "journal entry 99999 not found"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    expectRefused("PUT", entryPath(c.entry), c.body.dump(), 400, c.message);
  }
  // With an empty body a missing entry is the handler's 404, while the memo case above reports the
  // same missing entry as a 400 store message.
  expectRefused("PUT", entryPath(99999), "{}", 404, "journal entry not found");
  // A fractional debit is rejected at parsing, so the handler never calls the store.
  expectRefused("PUT", entryPath(id), R"({"lines":[{"id":1,"debit":1.5}]})", 400, "invalid JSON");
}

TEST_F(JournalApi, ReverseSwapsEveryLine) {
  auto id = rent_["id"].get<int64_t>();
  // Reversing creates a new entry, hence 201; it keeps the original's date and swaps debit and
  // credit on each line.
  auto reply = book_.call("POST", entryPath(id) + "/reverse");
  ASSERT_EQ(reply.status, 201) << reply.raw;
  const auto& reversal = reply.body;
  EXPECT_EQ(reversal["memo"], "Reversal of #" + std::to_string(id) + ": Rent");
  EXPECT_EQ(reversal["date"], "2026-03-01");
  EXPECT_EQ(reversal["source"], "reversal");
  EXPECT_EQ(reversal["ref_entry_id"], id);
  ASSERT_EQ(reversal["lines"].size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& before = rent_["lines"][i];
    const auto& after = reversal["lines"][i];
    EXPECT_EQ(after["account_id"], before["account_id"]);
    EXPECT_EQ(after["memo"], before["memo"]);
    EXPECT_EQ(after["debit"], before["credit"]);
    EXPECT_EQ(after["credit"], before["debit"]);
    EXPECT_EQ(after["recon_status"], "uncleared");
  }
  // The rent account's 1000 debit plus the reversal's 1000 credit leaves a balance of 0.
  EXPECT_EQ(book_.get("/api/accounts/" + std::to_string(rentAccount_)).body["balance"], 0);

  // The reversal refers to the original, so the original stays until the reversal goes.
  const int64_t reversalId = reversal["id"];
  // Deleting the original is refused with 409 while the reversal exists, and the message names the
  // reversal to delete first.
  expectRefused("DELETE", entryPath(id), "", 409,
                "entry " + std::to_string(id) + " was reversed by entry " +
                    std::to_string(reversalId) + "; delete the reversal first");
  // Reversing an unknown id is a 400 with the store's message, not a 404.
  expectRefused("POST", entryPath(99999) + "/reverse", "", 400, "journal entry 99999 not found");
}

TEST_F(JournalApi, AnEntryIsReversedAtMostOnce) {
  const int64_t id = rent_["id"];
  const std::string idText = std::to_string(id);
  auto first = book_.call("POST", entryPath(id) + "/reverse");
  ASSERT_EQ(first.status, 201) << first.raw;
  const int64_t reversal = first.body["id"];
  const std::string reversalText = std::to_string(reversal);
  // The reversal itself has no reversed_by; only the original gets one.
  EXPECT_EQ(first.body["reversed_by"], nullptr);

  auto original = book_.get(entryPath(id));
  EXPECT_EQ(original.body["reversed_by"], reversal);
  // The raw text check places reversed_by directly after ref_entry_id and before lines.
  EXPECT_NE(
      original.raw.find("\"ref_entry_id\":null,\"reversed_by\":" + reversalText + ",\"lines\":"),
      std::string::npos)
      << original.raw;
  // to=2026-03-01 selects only the rent entry and its reversal, both dated that day.
  auto listed = book_.get("/api/journal-entries?to=2026-03-01").body["data"];
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["reversed_by"], nullptr);  // the reversal, newer on the same date
  EXPECT_EQ(listed[1]["reversed_by"], reversal);

  // A second reversal of the same entry is refused with 409, and so is reversing a reversal.
  expectRefused("POST", entryPath(id) + "/reverse", "", 409,
                "entry " + idText + " was already reversed by entry " + reversalText);
  expectRefused("POST", entryPath(reversal) + "/reverse", "", 409,
                "entry " + reversalText + " is a reversal");

  // Once its reversal is gone the entry may be reversed again.
  ASSERT_EQ(book_.call("DELETE", entryPath(reversal)).status, 200);
  // Deleting the reversal clears reversed_by on the original again.
  EXPECT_EQ(book_.get(entryPath(id)).body["reversed_by"], nullptr);
  auto again = book_.call("POST", entryPath(id) + "/reverse");
  EXPECT_EQ(again.status, 201) << again.raw;
}

TEST_F(JournalApi, ReversedByNamesTheLowestOfEarlierDoubleReversals) {
  // Books written before reversals were refused may hold two reversals of one entry.
  const std::string id = std::to_string(rent_["id"].get<int64_t>());
  // Writes two reversals straight to SQL, going around the API's refusal; 'b' is inserted first,
  // so the lowest id does not go with the alphabetically first memo.
  book_.exec(
      "INSERT INTO journal_entries (date, memo, source, ref_entry_id) VALUES "
      "('2026-03-01', 'b', 'reversal', " +
      id + "), ('2026-03-01', 'a', 'reversal', " + id + ")");
  const std::string lowest =
      book_.text("SELECT MIN(id) FROM journal_entries WHERE ref_entry_id = " + id);
  // reversed_by gives the smallest id among entries that refer to the original, and the refusal
  // names that same id.
  EXPECT_EQ(book_.get(entryPath(rent_["id"])).body["reversed_by"], std::stoll(lowest));
  expectRefused("POST", entryPath(rent_["id"]) + "/reverse", "", 409,
                "entry " + id + " was already reversed by entry " + lowest);
}

TEST_F(JournalApi, DeleteRemovesTheEntryUnlessItIsProtected) {
  // A cleared line does not block deletion; only a reconciled one does, as the end of the test
  // shows.
  book_.exec("UPDATE journal_lines SET recon_status = 'cleared' WHERE id = " +
             lineIdText(rent_, 0));
  auto reply = book_.call("DELETE", entryPath(rent_["id"]));
  EXPECT_EQ(reply.status, 200);
  // writeOK sends exactly this body, with a trailing newline.
  EXPECT_EQ(reply.raw, "{\"status\":\"ok\"}\n");
  EXPECT_EQ(book_.get(entryPath(rent_["id"])).status, 404);
  // Deleting an entry also removes all of its lines.
  EXPECT_EQ(book_.text("SELECT COUNT(*) FROM journal_lines WHERE entry_id = " +
                       std::to_string(rent_["id"].get<int64_t>())),
            "0");

  // A missing entry on delete is a 400 with the store's message, not a 404.
  expectRefused("DELETE", entryPath(99999), "", 400, "journal entry 99999 not found");
  book_.exec("UPDATE journal_lines SET recon_status = 'reconciled' WHERE id = " +
             lineIdText(sale_, 1));
  expectRefused("DELETE", entryPath(sale_["id"]), "", 400,
                "cannot delete entry with reconciled lines");
}

// An imported entry goes, while its import's record of the row stays, unlinked, so the row
// is still a duplicate when the statement is imported again.
TEST_F(JournalApi, DeletingAnImportedEntryKeepsItsRowRecorded) {
  // Records one imported row pointing at the sale's first line, with line hash 'h'.
  book_.exec(
      "INSERT INTO imports (filename, account_id, format) VALUES ('s.csv', 2, 'generic');"
      "INSERT INTO import_hashes (import_id, line_hash, journal_line_id) VALUES "
      "(last_insert_rowid(), 'h', " +
      lineIdText(sale_, 0) + ")");
  auto reply = book_.call("DELETE", entryPath(sale_["id"]));
  EXPECT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(book_.get(entryPath(sale_["id"])).status, 404);
  // The hash row remains, with its line link now NULL.
  EXPECT_EQ(book_.text("SELECT line_hash || ',' || IFNULL(journal_line_id, 'null') "
                       "FROM import_hashes"),
            "h,null");
}

TEST_F(JournalApi, MoveLineToAnotherAccount) {
  // A reconciled line can still move to another account, and it stays reconciled after the move.
  book_.exec("UPDATE journal_lines SET recon_status = 'reconciled' WHERE id = " +
             lineIdText(rent_, 0));
  // The memo field is type-checked (a number is refused below) but not applied, as the unchanged
  // memo shows.
  auto reply = book_.patch("/api/journal-lines/" + lineIdText(rent_, 0) + "/account",
                           {{"account_id", salesAccount_}, {"memo", "ignored"}});
  EXPECT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(reply.raw, "{\"status\":\"ok\"}\n");
  auto moved = book_.get(entryPath(rent_["id"])).body["lines"][0];
  EXPECT_EQ(moved["account_id"], salesAccount_);
  EXPECT_EQ(moved["account_name"], "Sales");
  EXPECT_EQ(moved["debit"], 1000);
  EXPECT_EQ(moved["memo"], "march");
  EXPECT_EQ(moved["recon_status"], "reconciled");

  // Makes savings inactive for the not-active case.
  book_.exec("UPDATE accounts SET active = 0 WHERE id = 3");
  std::string target = "/api/journal-lines/" + lineIdText(rent_, 1) + "/account";
  struct Case {
    std::string target;
    std::string body;
    const char* message;
  };
  // An absent account_id is read as 0 and reported as account 0 not found; a string id fails
  // parsing; a non-numeric line id is refused before the body matters.
  const Case kCases[] = {
      {target, R"({"account_id":99999})", "account 99999 not found"},
      {target, R"({})", "account 0 not found"},
      {target, R"({"account_id":3})", "target account is not active"},
      {target, R"({"account_id":1})", "target account is a placeholder"},
      {"/api/journal-lines/99999/account", R"({"account_id":2})", "journal line 99999 not found"},
      {target, R"({"account_id":"2"})", "invalid JSON"},
      {target, R"({"account_id":2,"memo":7})", "invalid JSON"},
      {"/api/journal-lines/x/account", R"({"account_id":2})", "invalid id"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target + " " + c.body);
    expectRefused("PATCH", c.target, c.body, 400, c.message);
  }
}

TEST_F(JournalApi, ListPagesNewestFirstWithFilters) {
  // A third entry on the sale's date creates a tie, which the listing breaks by putting the newer
  // entry first.
  auto third = book_.postEntry("2026-03-05", "Second sale",
                               {line(kSavings, 700, 0), line(salesAccount_, 0, 700)});
  auto ids = [](const json& page) {
    std::vector<int64_t> values;
    for (const auto& entry : page["data"]) values.push_back(entry["id"]);
    return values;
  };
  int64_t rent = rent_["id"], sale = sale_["id"], second = third["id"];
  struct Case {
    std::string query;
    std::vector<int64_t> ids;
    int64_t page, perPage, total;
  };
  // per_page=0 and a negative page fall back to page 1 of 50; a page past the end returns no rows
  // but still the requested page and the total of 3; a non-numeric account_id is ignored.
  const Case kCases[] = {
      {"", {second, sale, rent}, 1, 50, 3},
      {"?per_page=0&page=-3", {second, sale, rent}, 1, 50, 3},
      {"?per_page=2", {second, sale}, 1, 2, 3},
      {"?per_page=2&page=2", {rent}, 2, 2, 3},
      {"?per_page=2&page=9", {}, 9, 2, 3},
      {"?from=2026-03-02", {second, sale}, 1, 50, 2},
      {"?to=2026-03-04", {rent}, 1, 50, 1},
      {"?from=2026-03-05&to=2026-03-05", {second, sale}, 1, 50, 2},
      {"?account_id=" + std::to_string(kSavings), {second}, 1, 50, 1},
      {"?account_id=abc", {second, sale, rent}, 1, 50, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.query);
    auto reply = book_.get("/api/journal-entries" + c.query);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(ids(reply.body), c.ids);
    EXPECT_EQ(reply.body["pagination"],
              json({{"page", c.page}, {"per_page", c.perPage}, {"total", c.total}}));
  }
  // Every line of a listed entry comes along, not only the one on the account.
  auto bySavings = book_.get("/api/journal-entries?account_id=" + std::to_string(kSavings));
  EXPECT_EQ(bySavings.body["data"][0], third);
  // An empty range still sends the data array and default pagination with a total of 0.
  EXPECT_EQ(book_.get("/api/journal-entries?from=2030-01-01").raw,
            "{\"data\":[],\"pagination\":{\"page\":1,\"per_page\":50,\"total\":0}}\n");
}

TEST_F(JournalApi, MalformedIdsAndMissingEntries) {
  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* message;
  };
  // Ids that are not integers, including 1.5, get 400 before any store call; only a well-formed
  // but missing id on GET gives 404.
  const Case kCases[] = {
      {"GET", "/api/journal-entries/abc", 400, "invalid id"},
      {"PUT", "/api/journal-entries/1.5", 400, "invalid id"},
      {"DELETE", "/api/journal-entries/x", 400, "invalid id"},
      {"POST", "/api/journal-entries/x/reverse", 400, "invalid id"},
      {"GET", "/api/journal-entries/99999", 404, "journal entry not found"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    // The "{}" body goes with every method; for PUT the id check runs before the body is parsed,
    // so "invalid id" wins.
    expectRefused(c.method, c.target, "{}", c.status, c.message);
  }
}

}  // namespace
}  // namespace tallyfox::handler
