/*
 * Exercises the categorize endpoints end to end against a served book with a known chart. Imported
 * entries are written straight through JournalStore, and results are read back with SQL. The
 * Categorizing fixture queues bank transactions whose second line sits on the uncategorized
 * account. It renders lines and learned rules as short strings, so one comparison checks account,
 * sides, memo and rule state. Splitting adds split requests and a whole-entry view; SmartBatch
 * builds a queue of 29 lines with rule, history, fuzzy and unsuggested memos. Refusal tests also
 * prove that nothing changed and no rule was learned.
 */
#include "handler/categorize_handler.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "store/journal_store.h"
#include "store/memo_key.h"
#include "store/rule_store.h"
#include "testutil/served_book.h"

namespace tallyfox::handler {
namespace {

using nlohmann::json;
using testutil::ServedBook;

// Key names of a JSON object in the order they were sent.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

class Categorizing : public ::testing::Test {
 protected:
  // Writes an imported entry with these lines in order; returns the line ids.
  std::vector<int64_t> post(const std::string& date, const std::string& memo,
                            const std::vector<model::CreateJournalLineRequest>& lines) {
    // The entry is created on the acquired connection inside a transaction that is committed
    // before returning. The returned line ids keep the order of `lines`.
    auto conn = book_.db()->acquire();
    EXPECT_TRUE(conn.has_value());
    auto tx = db::Transaction::begin(**conn);
    auto created =
        store::JournalStore::createInTransaction(**conn, {date, memo, model::kSourceImport}, lines);
    EXPECT_TRUE(created.has_value()) << created.error().message;
    EXPECT_TRUE(tx->commit().has_value());
    return created->lineIds;
  }

  // A bank transaction left uncategorized: a deposit when `amount` > 0, else a payment.
  // Returns the uncategorized line's id.
  int64_t queued(const std::string& date, const std::string& memo, int64_t amount) {
    // A deposit debits checking and credits the queue, and a payment does the reverse. Index 1 is
    // the queue line because it is always listed second.
    const int64_t cents = amount > 0 ? amount : -amount;
    if (amount > 0) return post(date, memo, {{checking_, cents, 0, ""}, {queue_, 0, cents, ""}})[1];
    return post(date, memo, {{checking_, 0, cents, ""}, {queue_, cents, 0, ""}})[1];
  }

  // "account,debit,credit,memo" of a line.
  std::string line(int64_t id) const {
    // An empty memo leaves the string ending in a comma, as in "<office>,500,0,".
    return book_.text(
        "SELECT account_id || ',' || debit || ',' || credit || ',' || memo "
        "FROM journal_lines WHERE id = " +
        std::to_string(id));
  }
  // "type account splits hits" of the rule keyed `memo`; empty when there is none.
  std::string rule(const std::string& memo) const {
    // COALESCE prints '-' for a missing account or split list. So a single rule reads "single
    // <account> - <hits>", the form single() builds, and a split rule starts "split - ".
    return book_.text(
        "SELECT rule_type || ' ' || COALESCE(account_id, '-') || ' ' || COALESCE(splits, '-') || "
        "' ' || hit_count FROM categorize_rules WHERE normalized_memo = '" +
        memo + "'");
  }
  std::string single(int64_t account, int hits = 0) const {
    return "single " + std::to_string(account) + " - " + std::to_string(hits);
  }
  store::RuleStore rules() const { return store::RuleStore(book_.db()); }

  // book_ is declared before the account ids, so it already exists when their initialisers call
  // accountId.
  ServedBook book_;
  const int64_t checking_ = book_.accountId("1010");
  const int64_t stripe_ = book_.accountId("1030");
  const int64_t queue_ = book_.accountId("9000");
  const int64_t fees_ = book_.accountId("6040");
  const int64_t meals_ = book_.accountId("6450");
  const int64_t office_ = book_.accountId("6500");
  const int64_t utilities_ = book_.accountId("6900");
  const int64_t payroll_ = book_.accountId("6550");  // a placeholder
  const int64_t misc_ = book_.accountId("6950");     // made inactive where a test needs it
};

// With nothing queued, apply-rules answers a null items list, not an empty array. Every answer is
// compared as exact text.
TEST_F(Categorizing, AnEmptyQueueAnswersEmptyForms) {
  struct Case {
    const char* method;
    const char* target;
    const char* raw;
  };
  const Case kCases[] = {
      {"GET", "/api/uncategorized", "[]\n"},
      {"GET", "/api/uncategorized/count", "{\"count\":0}\n"},
      {"GET", "/api/uncategorized/suggestions", "{}\n"},
      {"GET", "/api/uncategorized/fuzzy-suggestions", "{\"suggestions\":{}}\n"},
      {"POST", "/api/uncategorized/apply-rules", "{\"applied\":0,\"items\":null}\n"},
      {"GET", "/api/uncategorized/smart-batch",
       "{\"groups\":[],\"total_transactions\":0,\"total_groups\":0}\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    auto reply = book_.call(c.method, c.target);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.raw, c.raw);
  }
}

TEST_F(Categorizing, APayoutLineIsListedPerOtherLineButCountedAndAppliedOnce) {
  const int64_t payment = queued("2024-03-01", "Comcast 03/01", -8000);
  // Payout: the clearing account receives the net, the fee has its own line.
  const auto payout = post("2024-03-05", "STRIPE PAYOUT",
                           {{stripe_, 9700, 0, ""}, {queue_, 0, 10000, ""}, {fees_, 300, 0, ""}});
  ASSERT_TRUE(rules().UpsertFromCategorize("STRIPE PAYOUT", office_).has_value());

  // Rows are listed newest first, so the 5 March payout rows come before the 1 March payment. A
  // queue credit shows as a positive amount (10000) and a queue debit as a negative one (-8000).
  auto list = book_.call("GET", "/api/uncategorized");
  ASSERT_EQ(list.status, 200) << list.raw;
  const json expected = {
      {{"line_id", payout[1]},
       {"entry_id", list.body[0]["entry_id"]},
       {"date", "2024-03-05"},
       {"memo", "STRIPE PAYOUT"},
       {"amount", 10000},
       {"bank_account", "Stripe"},
       {"bank_account_id", stripe_}},
      {{"line_id", payout[1]},
       {"entry_id", list.body[0]["entry_id"]},
       {"date", "2024-03-05"},
       {"memo", "STRIPE PAYOUT"},
       {"amount", 10000},
       {"bank_account", "Credit Card Fees"},
       {"bank_account_id", fees_}},
      {{"line_id", payment},
       {"entry_id", list.body[2]["entry_id"]},
       {"date", "2024-03-01"},
       {"memo", "Comcast 03/01"},
       {"amount", -8000},
       {"bank_account", "Checking"},
       {"bank_account_id", checking_}},
  };
  EXPECT_EQ(list.body, expected);
  // Key order is checked on the raw text, because json equality ignores it.
  EXPECT_EQ(keysOf(nlohmann::ordered_json::parse(list.raw)[0]),
            (std::vector<std::string>{"line_id", "entry_id", "date", "memo", "amount",
                                      "bank_account", "bank_account_id"}));
  EXPECT_EQ(book_.call("GET", "/api/uncategorized/count").body, (json{{"count", 2}}));

  auto applied = book_.call("POST", "/api/uncategorized/apply-rules");
  ASSERT_EQ(applied.status, 200) << applied.raw;
  EXPECT_EQ(applied.raw,
            R"({"applied":1,"items":[{"date":"2024-03-05","memo":"STRIPE PAYOUT","amount":10000,)"
            R"("account_name":"Office Supplies"}]})"
            "\n");
  EXPECT_EQ(rule("STRIPE PAYOUT"), single(office_, 1)) << "one hit for one line";
  // The rule moved the queue line's 10000 credit to Office Supplies. The payment has no rule and
  // stays queued, leaving a count of 1.
  EXPECT_EQ(line(payout[1]), std::to_string(office_) + ",0,10000,");
  EXPECT_EQ(book_.call("GET", "/api/uncategorized/count").body, (json{{"count", 1}}));
}

TEST_F(Categorizing, ApplyRulesLeavesSplitRulesAloneAndBorrowsByVendorKey) {
  const int64_t rent = queued("2024-03-01", "Rent 03/01", -150000);
  const int64_t comcast = queued("2024-03-02", "Comcast 8887", -8000);
  const int64_t again = queued("2024-03-03", "Comcast 8887", -8100);
  // Rent has only a split rule, which apply-rules does not use, so the rent line stays on the
  // queue.
  ASSERT_TRUE(rules().UpsertFromSplit("Rent", {{{utilities_, 1, ""}, {office_, 1, ""}}}, 2));
  ASSERT_TRUE(rules().UpsertFromCategorize("COMCAST 1234", utilities_));  // vendor key COMCAST

  auto applied = book_.call("POST", "/api/uncategorized/apply-rules");
  ASSERT_EQ(applied.status, 200) << applied.raw;
  // Both "Comcast 8887" lines borrow the "COMCAST 1234" rule through the shared vendor key, which
  // gives 2 applied.
  EXPECT_EQ(applied.body["applied"], 2);
  EXPECT_EQ(applied.body["items"][0]["account_name"], "Utilities");
  EXPECT_EQ(line(comcast), std::to_string(utilities_) + ",8000,0,");
  EXPECT_EQ(line(again), std::to_string(utilities_) + ",8100,0,");
  EXPECT_EQ(line(rent), std::to_string(queue_) + ",150000,0,");
  EXPECT_EQ(rule("COMCAST 1234"), single(utilities_, 2)) << "the lending rule counts the hits";
  EXPECT_EQ(rule("Comcast 8887"), single(utilities_, 0)) << "the memo learns a rule of its own";
  EXPECT_TRUE(rule("Rent").starts_with("split - ")) << rule("Rent");
}

TEST_F(Categorizing, SuggestionsComeFromRecentHistoryAndFuzzyFillsTheRest) {
  // History: the newest use of a memo wins; placeholders, inactive accounts, the queue itself
  // and balance-sheet accounts never suggest.
  post("2024-01-01", "Shell Oil 01/01", {{meals_, 100, 0, ""}, {checking_, 0, 100, ""}});
  post("2024-02-01", "Shell Oil 02/01", {{office_, 100, 0, ""}, {checking_, 0, 100, ""}});
  post("2024-03-01", "Lunch 03/01", {{misc_, 100, 0, ""}, {checking_, 0, 100, ""}});
  book_.exec("UPDATE accounts SET active = 0 WHERE id = " + std::to_string(misc_));
  // Of these queued memos, Shell Oil has history, the coffee memo only the BLUE BOTTLE rule, and
  // the blank memo neither.
  queued("2024-03-05", "Shell Oil 03/05", -100);
  queued("2024-03-06", "SQ *BLUE BOTTLE COFFEE 03/06", -500);
  queued("2024-03-07", "   ", -500);
  ASSERT_TRUE(rules().UpsertFromCategorize("BLUE BOTTLE", meals_));

  auto history = book_.call("GET", "/api/uncategorized/suggestions");
  // History is keyed by the normalised memo. Both Shell Oil uses map to "Shell Oil", and the 1
  // February use (office) outranks 1 January's (meals).
  EXPECT_EQ(history.raw, "{\"Shell Oil\":" + std::to_string(office_) + "}\n");

  auto fuzzy = book_.call("GET", "/api/uncategorized/fuzzy-suggestions");
  ASSERT_EQ(fuzzy.status, 200) << fuzzy.raw;
  // Exactly one fuzzy suggestion: neither the Shell Oil memo, already answered by history, nor the
  // blank memo appears.
  ASSERT_EQ(fuzzy.body["suggestions"].size(), 1u) << fuzzy.raw;
  const json& match = fuzzy.body["suggestions"]["SQ *BLUE BOTTLE COFFEE"];
  EXPECT_EQ(match["account_id"], meals_);
  EXPECT_EQ(match["matched_memo"], "BLUE BOTTLE");
  EXPECT_NEAR(match["score"].get<double>(), 2.0 / 3.0, 1e-9);
}

TEST_F(Categorizing, MovesAnswerWithTheirMessages) {
  const int64_t first = queued("2024-03-01", "Coffee 03/01", -500);
  const int64_t second = queued("2024-03-02", "Coffee 03/02", -700);
  const auto bank =
      post("2024-03-03", "Transfer", {{checking_, 100, 0, ""}, {utilities_, 0, 100, ""}});
  book_.exec("UPDATE accounts SET active = 0 WHERE id = " + std::to_string(misc_));
  const std::string one = "/api/uncategorized/" + std::to_string(first);
  const std::string recat = "/api/journal-lines/" + std::to_string(bank[0]) + "/recategorize";
  auto item = [](int64_t lineId, int64_t account) {
    return json{{"line_id", lineId}, {"account_id", account}, {"memo", "x"}};
  };
  struct Case {
    std::string method, target, body;
    std::string error;
  };
  // A string account_id and a non-object body are both invalid JSON, while {} parses with
  // account_id 0 and fails in the store. In a batch, one inactive target refuses every item. Batch
  // recategorize is refused when any of its lines is not on a P&L account.
  const Case kCases[] = {
      {"PATCH", "/api/uncategorized/abc", "{}", "invalid id: abc"},
      {"PATCH", one, "{\"account_id\":\"6\"}", "invalid JSON"},
      {"PATCH", one, "[]", "invalid JSON"},
      {"PATCH", one, "{}", "target account 0 not found"},
      {"PATCH", "/api/uncategorized/99999", "{\"account_id\":1}", "journal line 99999 not found"},
      {"PATCH", "/api/uncategorized/" + std::to_string(bank[0]),
       json{{"account_id", meals_}}.dump(),
       "journal line " + std::to_string(bank[0]) + " is not on the uncategorized account"},
      {"PATCH", one, json{{"account_id", payroll_}}.dump(), "target account is a placeholder"},
      {"PATCH", one, json{{"account_id", misc_}}.dump(), "target account is not active"},
      {"PATCH", "/api/uncategorized/batch", "{}", "no items provided"},
      {"PATCH", "/api/uncategorized/batch", "{\"items\":[1]}", "invalid JSON"},
      {"PATCH", "/api/uncategorized/batch",
       json{{"items", {item(first, meals_), item(second, misc_)}}}.dump(),
       "target account is not active"},
      {"PATCH", "/api/journal-lines/1x/recategorize", "{}", "invalid id: 1x"},
      {"PATCH", recat, json{{"account_id", meals_}}.dump(),
       "journal line " + std::to_string(bank[0]) + " is not on a P&L account"},
      {"PATCH", "/api/journal-lines/batch-recategorize", "{\"items\":[]}", "no items provided"},
      {"PATCH", "/api/journal-lines/batch-recategorize",
       json{{"items", {item(first, meals_), item(bank[0], meals_)}}}.dump(),
       "journal line " + std::to_string(bank[0]) + " is not on a P&L account"},
  };
  // A snapshot of every line's account and memo, which every refused call must leave unchanged.
  const std::string before =
      book_.text("SELECT group_concat(account_id || memo) FROM journal_lines");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.method + " " + c.target + " " + c.body);
    auto reply = book_.call(c.method, c.target, c.body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body, (json{{"error", c.error}})) << reply.raw;
  }
  EXPECT_EQ(book_.text("SELECT group_concat(account_id || memo) FROM journal_lines"), before);
  EXPECT_EQ(book_.text("SELECT COUNT(*) FROM categorize_rules"), "0") << "failures teach nothing";
}

TEST_F(Categorizing, ABatchMovesEveryItemAndTheLastItemForAMemoWins) {
  const int64_t a = queued("2024-03-01", "Coffee 03/01", -500);
  const int64_t b = queued("2024-03-02", "Coffee 03/02", -700);
  const int64_t c = queued("2024-03-03", "Paper", -900);
  // Both Coffee lines normalise to one memo key, so the later item (meals) sets the rule. An
  // absent memo and an empty memo both leave the line memo as it was.
  auto batch = book_.call("PATCH", "/api/uncategorized/batch",
                          json{{"items",
                                {{{"line_id", a}, {"account_id", office_}, {"memo", "beans"}},
                                 {{"line_id", c}, {"account_id", office_}},
                                 {{"line_id", b}, {"account_id", meals_}, {"memo", ""}}}}}
                              .dump());
  ASSERT_EQ(batch.status, 200) << batch.raw;
  EXPECT_EQ(batch.raw, "{\"count\":3,\"status\":\"ok\"}\n");
  EXPECT_EQ(line(a), std::to_string(office_) + ",500,0,beans");
  EXPECT_EQ(line(b), std::to_string(meals_) + ",700,0,");
  EXPECT_EQ(line(c), std::to_string(office_) + ",900,0,");
  // Rules learned from a batch start at 0 hits.
  EXPECT_EQ(rule("Coffee"), single(meals_));
  EXPECT_EQ(rule("Paper"), single(office_));

  // A single move writes the request memo to the line and learns from the entry memo.
  const int64_t d = queued("2024-03-04", "SQ *BLUE BOTTLE COFFEE 03/14", -450);
  auto moved = book_.call("PATCH", "/api/uncategorized/" + std::to_string(d),
                          json{{"account_id", office_}, {"memo", "team"}}.dump());
  ASSERT_EQ(moved.status, 200) << moved.raw;
  EXPECT_EQ(moved.raw, "{\"status\":\"ok\"}\n");
  EXPECT_EQ(line(d), std::to_string(office_) + ",450,0,team");
  // The rule is keyed by the entry memo with its trailing "03/14" dropped, not by the note "team".
  EXPECT_EQ(rule("SQ *BLUE BOTTLE COFFEE"), single(office_));

  // Moved again from its category, with only an account: the line memo stays.
  auto again = book_.call("PATCH", "/api/journal-lines/" + std::to_string(d) + "/recategorize",
                          json{{"account_id", meals_}}.dump());
  ASSERT_EQ(again.status, 200) << again.raw;
  // With no memo in the request, the line keeps "team", the note written by the first move.
  EXPECT_EQ(line(d), std::to_string(meals_) + ",450,0,team");
  EXPECT_EQ(rule("SQ *BLUE BOTTLE COFFEE"), single(meals_));

  auto both = book_.call("PATCH", "/api/journal-lines/batch-recategorize",
                         json{{"items",
                               {{{"line_id", a}, {"account_id", utilities_}},
                                {{"line_id", c}, {"account_id", utilities_}}}}}
                             .dump());
  ASSERT_EQ(both.status, 200) << both.raw;
  EXPECT_EQ(both.raw, "{\"count\":2,\"status\":\"ok\"}\n");
  // a's memo "beans" survives a batch recategorize that sends none.
  EXPECT_EQ(line(a), std::to_string(utilities_) + ",500,0,beans");
  EXPECT_EQ(rule("Paper"), single(utilities_));
  // All four queued lines have been moved, so the queue is empty.
  EXPECT_EQ(book_.call("GET", "/api/uncategorized/count").body, (json{{"count", 0}}));
}

TEST_F(Categorizing, AMoveWithoutANoteKeepsTheBanksDescription) {
  const std::string kBankText = "COMCAST CABLE 8887";
  const std::string office = std::to_string(office_);
  // A payment as an import writes it: the bank's description on both lines.
  auto described = [&] {
    // The bank text goes on both lines, the queue line included, so a kept memo is visibly the
    // bank's.
    return post("2024-03-01", kBankText,
                {{checking_, 0, 500, kBankText}, {queue_, 500, 0, kBankText}})[1];
  };
  auto patch = [&](const std::string& target, const json& body) {
    return book_.call("PATCH", target, body.dump());
  };
  auto uncategorized = [](int64_t id) { return "/api/uncategorized/" + std::to_string(id); };
  auto recategorize = [](int64_t id) {
    return "/api/journal-lines/" + std::to_string(id) + "/recategorize";
  };
  auto item = [&](int64_t id, const json& memo) {
    json one = {{"line_id", id}, {"account_id", office_}};
    if (!memo.is_null()) one["memo"] = memo;
    return json{{"items", {one}}};
  };
  struct Case {
    const char* name;
    std::function<ServedBook::Reply(int64_t line)> move;
    std::string memo;  // the line memo after the move
  };
  const Case kCases[] = {
      {"single, no note",
       [&](int64_t id) {
         return patch(uncategorized(id), {{"account_id", office_}});
       },
       kBankText},
      {"single, empty note",
       [&](int64_t id) {
         return patch(uncategorized(id), {{"account_id", office_}, {"memo", ""}});
       },
       kBankText},
      {"single, a note",
       [&](int64_t id) {
         return patch(uncategorized(id), {{"account_id", office_}, {"memo", "cable"}});
       },
       "cable"},
      {"batch, no note",
       [&](int64_t id) { return patch("/api/uncategorized/batch", item(id, nullptr)); }, kBankText},
      {"batch, empty note",
       [&](int64_t id) { return patch("/api/uncategorized/batch", item(id, "")); }, kBankText},
      {"batch, a note",
       [&](int64_t id) { return patch("/api/uncategorized/batch", item(id, "cable")); }, "cable"},
      {"apply rules",
       [&](int64_t) {
         // Apply-rules and smart batch act on the whole queue. Earlier cases have already moved
         // their lines, so only this pass's line is queued.
         EXPECT_TRUE(rules().UpsertFromCategorize(kBankText, office_).has_value());
         return book_.call("POST", "/api/uncategorized/apply-rules");
       },
       kBankText},
      {"smart batch",
       [&](int64_t) {
         // The approval names the group by smartGroupKey of the bank text.
         json approval = {{"normalized_memo", store::smartGroupKey(kBankText)},
                          {"account_id", office_}};
         return book_.post("/api/uncategorized/smart-batch", {{"approvals", {approval}}});
       },
       kBankText},
      {"recategorize, no note",
       [&](int64_t id) {
         // The recategorize cases first move the line to meals, so it sits on a P&L account.
         EXPECT_EQ(patch(uncategorized(id), {{"account_id", meals_}}).status, 200);
         return patch(recategorize(id), {{"account_id", office_}});
       },
       kBankText},
      {"recategorize, a note",
       [&](int64_t id) {
         EXPECT_EQ(patch(uncategorized(id), {{"account_id", meals_}}).status, 200);
         return patch(recategorize(id), {{"account_id", office_}, {"memo", "cable"}});
       },
       "cable"},
      {"batch recategorize, no note",
       [&](int64_t id) {
         EXPECT_EQ(patch(uncategorized(id), {{"account_id", meals_}}).status, 200);
         return patch("/api/journal-lines/batch-recategorize", item(id, nullptr));
       },
       kBankText},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Rules are wiped on each pass so that a rule learned by one move cannot steer the next case,
    // and each case moves a fresh line.
    book_.exec("DELETE FROM categorize_rules");
    const int64_t id = described();
    auto reply = c.move(id);
    EXPECT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(line(id), office + ",500,0," + c.memo);
  }
}

TEST_F(Categorizing, SearchFindsProfitAndLossLinesByMemo) {
  const auto old =
      post("2024-01-05", "SQ *BLUE BOTTLE COFFEE", {{meals_, 450, 0, ""}, {checking_, 0, 450, ""}});
  const auto quote =
      post("2024-02-05", "O'Brien's 100%", {{meals_, 0, 300, ""}, {checking_, 300, 0, ""}});
  // The payout has two lines besides meals, so its meals line shows twice in a search, once per
  // bank side.
  const auto payout = post("2024-03-05", "Lunch",
                           {{meals_, 1000, 0, ""}, {checking_, 0, 900, ""}, {fees_, 0, 100, ""}});
  const std::string meals = std::to_string(meals_);
  auto ids = [](const json& rows) {
    std::vector<int64_t> out;
    for (const auto& row : rows) out.push_back(row["line_id"].get<int64_t>());
    return out;
  };
  struct Case {
    std::string query;
    std::vector<int64_t> lines;
  };
  // Results come newest first, one row per other line of the entry. Memos containing a quote or a
  // percent sign are found, and "_" matches any one character. The checking account, not being a
  // P&L account, returns nothing.
  const Case kCases[] = {
      {"account_id=" + meals, {payout[0], payout[0], quote[0], old[0]}},
      {"account_id=" + meals + "&memo=coffee", {old[0]}},
      {"account_id=" + meals + "&memo=O'Brien", {quote[0]}},
      {"account_id=" + meals + "&memo=100%", {quote[0]}},
      {"account_id=" + meals + "&memo=L_nch", {payout[0], payout[0]}},  // "_" is a wildcard
      {"account_id=" + meals + "&memo=tea", {}},
      {"account_id=" + std::to_string(checking_), {}},  // a bank account is never searched
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.query);
    auto reply = book_.call("GET", "/api/journal-lines/search?" + c.query);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(ids(reply.body), c.lines);
  }
  auto rows = book_.call("GET", "/api/journal-lines/search?account_id=" + meals).body;
  EXPECT_EQ(rows[0]["bank_account"], "Checking");
  EXPECT_EQ(rows[1]["bank_account"], "Credit Card Fees");
  // The amount is the bank's view of the P&L line: a 1000 meals debit shows as -1000, and a 300
  // credit as 300.
  EXPECT_EQ(rows[0]["amount"], -1000);
  EXPECT_EQ(rows[2]["amount"], 300);
  // An empty memo filters nothing.
  EXPECT_EQ(
      book_.call("GET", "/api/journal-lines/search?account_id=" + meals + "&memo=").body.size(),
      4u);

  EXPECT_EQ(book_.call("GET", "/api/journal-lines/search").body,
            (json{{"error", "account_id is required"}}));
  // An empty account_id is refused just like a missing one.
  EXPECT_EQ(book_.call("GET", "/api/journal-lines/search?account_id=").status, 400);
  auto bad = book_.call("GET", "/api/journal-lines/search?account_id=6x");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body, (json{{"error", "invalid account_id: 6x"}}));
}

// Adds helpers for split requests made of {account_id, amount, memo} shares, and a view of the
// whole entry after a split.
class Splitting : public Categorizing {
 protected:
  static std::string body(const std::vector<json>& shares) {
    return json{{"splits", shares}}.dump();
  }
  ServedBook::Reply split(int64_t lineId, const std::vector<json>& shares) {
    return book_.call("POST", "/api/uncategorized/" + std::to_string(lineId) + "/split",
                      body(shares));
  }
  static json share(int64_t account, int64_t amount, const std::string& memo = "") {
    return {{"account_id", account}, {"amount", amount}, {"memo", memo}};
  }
  // Every line of the line's entry, "account,debit,credit,memo;..." in id order.
  std::string entryOf(int64_t lineId) const {
    // group_concat runs over an ordered subquery, so the lines join in id order.
    return book_.text(
        "SELECT group_concat(account_id || ',' || debit || ',' || credit || ',' || memo, ';') "
        "FROM (SELECT * FROM journal_lines WHERE entry_id = (SELECT entry_id FROM journal_lines "
        "WHERE id = " +
        std::to_string(lineId) + ") ORDER BY id)");
  }
};

TEST_F(Splitting, WorkedExamples) {
  const std::string bank = std::to_string(checking_), office = std::to_string(office_),
                    meals = std::to_string(meals_);
  struct Case {
    const char* name;
    const char* memo;
    int64_t amount;  // the bank's view: a payment is negative
    std::vector<json> splits;
    std::string lines;
    std::string percents;
  };
  // The rule stores each share's part of the total on a scale where the whole is 10000, and the
  // last share takes the remainder. 6000 of 10000 gives 6000, and 2000 of 5000 gives 4000. For 1
  // of 3 the first share gets 3333 and the second 10000 - 3333 = 6667.
  const Case kCases[] = {
      {"a payment in two",
       "Costco 03/01",
       -10000,
       {share(office_, 6000, "paper"), share(meals_, 4000)},
       bank + ",0,10000,;" + office + ",6000,0,paper;" + meals + ",4000,0,",
       "[{\"account_id\":" + office + ",\"percent\":6000},{\"account_id\":" + meals +
           ",\"percent\":4000}]"},
      {"a deposit stays on the credit side",
       "Refund",
       5000,
       {share(office_, 2000), share(meals_, 3000)},
       bank + ",5000,0,;" + office + ",0,2000,;" + meals + ",0,3000,",
       "[{\"account_id\":" + office + ",\"percent\":4000},{\"account_id\":" + meals +
           ",\"percent\":6000}]"},
      {"the last share takes the rest",
       "Tiny",
       -3,
       {share(office_, 1), share(meals_, 2)},
       bank + ",0,3,;" + office + ",1,0,;" + meals + ",2,0,",
       "[{\"account_id\":" + office + ",\"percent\":3333},{\"account_id\":" + meals +
           ",\"percent\":6667}]"},
      {"one share moves the line",
       "Whole",
       -10000,
       {share(office_, 10000)},
       bank + ",0,10000,;" + office + ",10000,0,",
       "[{\"account_id\":" + office + ",\"percent\":10000}]"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const int64_t id = queued("2024-03-01", c.memo, c.amount);
    auto reply = split(id, c.splits);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(reply.raw, "{\"status\":\"ok\"}\n");
    // The queue line no longer appears in the entry. The shares land on its side: debits for a
    // payment, credits for a deposit.
    EXPECT_EQ(entryOf(id), c.lines);
    // A split rule has no single account and starts at 0 hits, keyed by the normalised memo.
    EXPECT_EQ(rule(store::NormalizeMemo(c.memo)), "split - " + c.percents + " 0");
  }
}

TEST_F(Splitting, AFirstShareWithoutADescriptionKeepsTheBanksDescription) {
  const std::string bank = std::to_string(checking_), office = std::to_string(office_),
                    meals = std::to_string(meals_);
  auto described = [&](const std::string& text) {
    return post("2024-03-01", text, {{checking_, 0, 900, text}, {queue_, 900, 0, text}})[1];
  };
  const int64_t kept = described("COSTCO 0412");
  ASSERT_EQ(split(kept, {share(office_, 600), share(meals_, 300)}).status, 200);
  // Only the first share, having no memo, takes the bank text; the second stays empty.
  EXPECT_EQ(entryOf(kept),
            bank + ",0,900,COSTCO 0412;" + office + ",600,0,COSTCO 0412;" + meals + ",300,0,");
  const int64_t replaced = described("COSTCO 0413");
  ASSERT_EQ(split(replaced, {share(office_, 600, "paper"), share(meals_, 300)}).status, 200);
  // A first share with its own memo replaces the bank text.
  EXPECT_EQ(entryOf(replaced),
            bank + ",0,900,COSTCO 0413;" + office + ",600,0,paper;" + meals + ",300,0,");
}

TEST_F(Splitting, RefusalsComeInOrderAndChangeNothing) {
  const int64_t id = queued("2024-03-01", "Costco", -10000);
  const int64_t other = queued("2024-03-02", "Other", -10000);
  // Splitting `other` whole moves it off the queue, which sets up the "no longer queued" case.
  ASSERT_EQ(split(other, {share(office_, 10000)}).status, 200);
  book_.exec("UPDATE accounts SET active = 0 WHERE id = " + std::to_string(misc_));
  const std::string path = "/api/uncategorized/" + std::to_string(id) + "/split";
  // Three of these plus the two 10000 shares sum past int64's range. Even so, the error names
  // splits[1], the first share over the books' limit.
  constexpr int64_t kHalf = int64_t{1} << 62;
  struct Case {
    const char* name;
    int64_t line;
    std::string body;
    std::string error;
  };
  // Each case is built to break a later check as well, so the answer shows which check runs first.
  // Body shape comes before the line, the line before the amounts, and the amounts before the
  // target accounts.
  const Case kCases[] = {
      {"no splits", id, "{}", "at least one split is required"},
      {"empty splits", id, "{\"splits\":[]}", "at least one split is required"},
      {"bad JSON", id, "{\"splits\":[{\"amount\":1.5}]}", "invalid JSON"},
      {"missing line before bad amounts", 99999, body({share(office_, 0)}),
       "journal line 99999 not found"},
      {"line no longer queued", other, body({share(office_, 10000)}),
       "journal line " + std::to_string(other) + " is not on the uncategorized account"},
      {"a zero share even when the total matches", id,
       body({share(office_, 10000), share(meals_, 0)}), "split amount must be positive"},
      {"bad amount before bad account", id, body({share(payroll_, 10001), share(meals_, -1)}),
       "split amount must be positive"},
      {"short by a cent", id, body({share(office_, 5000), share(meals_, 4999)}),
       "splits total 9999 does not equal original amount 10000"},
      {"shares beyond the books' limit", id,
       body({share(office_, 10000), share(office_, kHalf), share(office_, kHalf),
             share(office_, kHalf + 10000)}),
       "splits[1].amount is out of range (at most 1000000000000.00)"},
      {"bad total before bad account", id, body({share(payroll_, 1)}),
       "splits total 1 does not equal original amount 10000"},
      {"a placeholder share", id, body({share(office_, 5000), share(payroll_, 5000)}),
       "target account " + std::to_string(payroll_) + " is a placeholder"},
      {"an inactive share", id, body({share(misc_, 5000), share(office_, 5000)}),
       "target account " + std::to_string(misc_) + " is not active"},
      {"a missing account", id, body({share(424242, 10000)}), "target account 424242 not found"},
  };
  const std::string before = entryOf(id);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto reply =
        book_.call("POST", "/api/uncategorized/" + std::to_string(c.line) + "/split", c.body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body, (json{{"error", c.error}})) << reply.raw;
  }
  // None of the refusals touched the entry or taught a rule.
  EXPECT_EQ(entryOf(id), before);
  EXPECT_EQ(rule("Costco"), "");
  EXPECT_EQ(book_.call("POST", "/api/uncategorized/x/split", "{}").body,
            (json{{"error", "invalid id: x"}}));
}

TEST_F(Splitting, AnEntryOutOfBalanceBeforehandIsRefused) {
  const int64_t id = queued("2024-03-01", "Costco", -10000);
  // id - 1 is the checking line that queued() posted just before the queue line. Lowering its
  // credit to 9000 puts the entry 1000 out of balance before the split.
  book_.exec("UPDATE journal_lines SET credit = 9000 WHERE id = " + std::to_string(id - 1));
  auto reply = split(id, {share(office_, 4000), share(meals_, 6000)});
  EXPECT_EQ(reply.status, 400);
  // The shares match the queue line's 10000, so this refusal comes from checking the whole entry
  // after the split, and the entry is left as it was.
  EXPECT_EQ(reply.body,
            (json{{"error", "entry is unbalanced after split: debits=10000 credits=9000"}}));
  EXPECT_EQ(entryOf(id),
            std::to_string(checking_) + ",0,9000,;" + std::to_string(queue_) + ",10000,0,");
}

// The smart batch example book: groups with every kind of suggestion.
class SmartBatch : public Categorizing {
 protected:
  // 29 queued lines in all: 7 Zebra, 1 Rent, 1 Acme, 4 Shell Oil, 10 Office Depot, 2 Comcast, 3
  // coffee and the payout's queue line. Comcast has a rule and Office Depot and Shell Oil have
  // history. The coffee memos have only a fuzzy match, Rent only a split rule, and Zebra and Acme
  // nothing.
  void SetUp() override {
    ASSERT_TRUE(rules().UpsertFromCategorize("Comcast", utilities_));
    ASSERT_TRUE(rules().UpsertFromCategorize("BLUE BOTTLE", meals_));
    ASSERT_TRUE(rules().UpsertFromSplit("Rent", {{{utilities_, 1, ""}, {office_, 1, ""}}}, 2));
    post("2024-01-15", "Office Depot 01/15", {{office_, 100, 0, ""}, {checking_, 0, 100, ""}});
    post("2024-01-16", "Shell Oil 01/16", {{fees_, 100, 0, ""}, {checking_, 0, 100, ""}});

    for (int day = 1; day <= 7; ++day) queued(date(day), "Zebra Widgets " + mmdd(day), -100);
    queued("2024-03-08", "Rent 03/08", -150000);
    queued("2024-03-09", "Acme Tools 03/09", -2500);
    for (int day = 10; day <= 13; ++day) queued(date(day), "Shell Oil " + mmdd(day), -4000);
    for (int day = 10; day <= 19; ++day) queued(date(day), "Office Depot " + mmdd(day), -1000);
    queued("2024-03-20", "Comcast 03/20", -8000);
    queued("2024-03-21", "Comcast 03/21", -8000);
    queued("2024-03-21", "SQ *BLUE BOTTLE COFFEE 03/14", -100);
    queued("2024-03-22", "SQ *BLUE BOTTLE COFFEE 03/14", -450);
    coffee_ = queued("2024-03-23", "SQ *BLUE BOTTLE COFFEE 03/21", -500);
    // A payout whose fee line also teaches the history; its queue line is listed twice.
    payout_ = post("2024-03-24", "STRIPE PAYOUT 03/24",
                   {{stripe_, 9700, 0, ""}, {queue_, 0, 10000, ""}, {fees_, 300, 0, ""}})[1];
  }
  static std::string mmdd(int day) { return fmt::format("03/{:02}", day); }
  static std::string date(int day) { return fmt::format("2024-03-{:02}", day); }

  int64_t coffee_ = 0;
  int64_t payout_ = 0;
};

TEST_F(SmartBatch, GroupsAreOrderedBySourceThenSize) {
  auto reply = book_.call("GET", "/api/uncategorized/smart-batch");
  ASSERT_EQ(reply.status, 200) << reply.raw;
  const json& groups = reply.body["groups"];
  struct Expected {
    const char* key;
    const char* source;
    int64_t account;
    const char* accountName;
    int count;
    int64_t total;
  };
  // Rule groups come first, then history, then fuzzy, then groups with no suggestion, with the
  // larger group leading within a source. Equal counts keep the queue's newest-first order, which
  // puts Acme (9 March) before Rent (8 March). Totals sum the signed amounts, e.g. coffee -100 -
  // 450 - 500 = -1050.
  const Expected kGroups[] = {
      {"Comcast", "rule", utilities_, "Utilities", 2, -16000},
      {"Office Depot", "history", office_, "Office Supplies", 10, -10000},
      {"Shell Oil", "history", fees_, "Credit Card Fees", 4, -16000},
      {"STRIPE PAYOUT", "history", fees_, "Credit Card Fees", 1, 10000},
      {"SQ *BLUE BOTTLE COFFEE", "fuzzy", meals_, "Meals & Entertainment", 3, -1050},
      {"Zebra Widgets", "", 0, "", 7, -700},
      {"Acme Tools", "", 0, "", 1, -2500},  // equal counts keep the queue's order
      {"Rent", "", 0, "", 1, -150000},      // a split rule is no suggestion
  };
  ASSERT_EQ(groups.size(), std::size(kGroups)) << reply.raw;
  for (size_t i = 0; i < std::size(kGroups); ++i) {
    const auto& want = kGroups[i];
    const json& group = groups[i];
    SCOPED_TRACE(want.key);
    EXPECT_EQ(group["normalized_memo"], want.key);
    EXPECT_EQ(group["suggestion_source"], want.source);
    EXPECT_EQ(group["suggested_account_id"],
              want.account != 0 ? json(want.account) : json(nullptr));
    EXPECT_EQ(group["suggested_account_name"], want.accountName);
    EXPECT_EQ(group["transaction_count"], want.count);
    EXPECT_EQ(group["line_ids"].size(), static_cast<size_t>(want.count));
    EXPECT_EQ(group["total_amount"], want.total);
    EXPECT_EQ(group.contains("fuzzy_suggestion"), std::string(want.source) == "fuzzy");
  }
  // The payout counts once towards the 29, even though the uncategorized list shows it twice.
  EXPECT_EQ(reply.body["total_transactions"], 29);
  EXPECT_EQ(reply.body["total_groups"], 8);
  EXPECT_EQ(groups[3]["line_ids"], json::array({payout_}));

  const json& coffee = groups[4];
  // Samples are distinct memos, newest first, so three coffee lines give two samples.
  EXPECT_EQ(coffee["sample_memos"],
            (json{"SQ *BLUE BOTTLE COFFEE 03/21", "SQ *BLUE BOTTLE COFFEE 03/14"}));
  EXPECT_EQ(coffee["line_ids"][0], coffee_);
  EXPECT_EQ(coffee["fuzzy_suggestion"]["matched_memo"], "BLUE BOTTLE");
  EXPECT_NEAR(coffee["fuzzy_suggestion"]["score"].get<double>(), 2.0 / 3.0, 1e-9);
  // At most five samples are kept: the seven Zebra memos give 03/07 back to 03/03.
  EXPECT_EQ(groups[5]["sample_memos"],
            (json{"Zebra Widgets 03/07", "Zebra Widgets 03/06", "Zebra Widgets 03/05",
                  "Zebra Widgets 03/04", "Zebra Widgets 03/03"}));
  // fuzzy_suggestion is the last key, and it is present only on fuzzy groups.
  EXPECT_EQ(
      keysOf(nlohmann::ordered_json::parse(reply.raw)["groups"][4]),
      (std::vector<std::string>{"normalized_memo", "suggested_account_id", "suggested_account_name",
                                "suggestion_source", "transaction_count", "total_amount",
                                "sample_memos", "line_ids", "fuzzy_suggestion"}));
}

TEST_F(SmartBatch, ApprovalMovesWholeGroupsThroughTheBatch) {
  book_.exec("UPDATE accounts SET active = 0 WHERE id = " + std::to_string(misc_));
  // One approval with an inactive target refuses the whole request, and all 29 lines stay queued.
  auto refused = book_.call("POST", "/api/uncategorized/smart-batch",
                            json{{"approvals",
                                  {{{"normalized_memo", "Comcast"}, {"account_id", utilities_}},
                                   {{"normalized_memo", "Rent"}, {"account_id", misc_}}}}}
                                .dump());
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, (json{{"error", "target account is not active"}}));
  EXPECT_EQ(book_.call("GET", "/api/uncategorized/count").body, (json{{"count", 29}}));

  EXPECT_EQ(book_.call("POST", "/api/uncategorized/smart-batch", "{}").body,
            (json{{"error", "no approvals provided"}}));
  EXPECT_EQ(book_.call("POST", "/api/uncategorized/smart-batch", "{\"approvals\":{}}").body,
            (json{{"error", "invalid JSON"}}));

  // Approvals apply in order, so the second coffee approval (meals) overrides office for both the
  // lines and the rule. "Nobody" names no group and moves nothing, and categorized counts the 3
  // coffee lines.
  auto approved =
      book_.call("POST", "/api/uncategorized/smart-batch",
                 json{{"approvals",
                       {{{"normalized_memo", "SQ *BLUE BOTTLE COFFEE"}, {"account_id", office_}},
                        {{"normalized_memo", "Nobody"}, {"account_id", office_}},
                        {{"normalized_memo", "SQ *BLUE BOTTLE COFFEE"}, {"account_id", meals_}}}}}
                     .dump());
  ASSERT_EQ(approved.status, 200) << approved.raw;
  EXPECT_EQ(approved.raw, "{\"categorized\":3,\"rules_created\":3}\n");
  EXPECT_EQ(line(coffee_), std::to_string(meals_) + ",500,0,");
  EXPECT_EQ(rule("SQ *BLUE BOTTLE COFFEE"), single(meals_));
  EXPECT_EQ(book_.call("GET", "/api/uncategorized/count").body, (json{{"count", 26}}));

  auto none =
      book_.call("POST", "/api/uncategorized/smart-batch",
                 json{{"approvals", {{{"normalized_memo", "Nobody"}, {"account_id", 1}}}}}.dump());
  // An approval list that matches no group answers zero for both counts.
  EXPECT_EQ(none.raw, "{\"categorized\":0,\"rules_created\":0}\n");
}

}  // namespace
}  // namespace tallyfox::handler
