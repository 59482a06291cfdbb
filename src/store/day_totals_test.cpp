// account_day_totals, kept by the book's own triggers, against sums over the lines after every
// kind of change the program and plain SQL make.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "store/import_store.h"
#include "testutil/served_book.h"
#include "util/time.h"

namespace tallyfox::store {
namespace {

using nlohmann::json;

// The kept totals that differ from the sums over the lines, "account|day|debit|credit|lines"
// each, both ways; empty when they agree. Kept rows whose lines are all gone are left out.
constexpr const char* kTotalsDisagreeing = R"sql(
WITH kept AS (
  SELECT account_id, day, debit, credit, lines FROM account_day_totals
  WHERE NOT (lines = 0 AND debit = 0 AND credit = 0)),
summed AS (
  SELECT jl.account_id, je.date, SUM(jl.debit), SUM(jl.credit), COUNT(*)
  FROM journal_lines jl JOIN journal_entries je ON je.id = jl.entry_id
  GROUP BY jl.account_id, je.date),
differing AS (
  SELECT 'kept ' AS side, * FROM (SELECT * FROM kept EXCEPT SELECT * FROM summed)
  UNION ALL
  SELECT 'summed ', * FROM (SELECT * FROM summed EXCEPT SELECT * FROM kept))
SELECT COALESCE(group_concat(side || account_id || '|' || day || '|' || debit || '|' || credit ||
                             '|' || lines, '; '), '')
FROM differing)sql";

// Works through a served book, so changes go through the program's HTTP routes as well as plain
// SQL. SetUp looks up account ids by code in the book's own chart.
class DayTotals : public ::testing::Test {
 protected:
  void SetUp() override {
    checking_ = book_.accountId("1010");
    sales_ = book_.accountId("4000");
    office_ = book_.accountId("6500");
    meals_ = book_.accountId("6450");
  }

  // The query yields empty text when the kept totals agree with the line sums; otherwise the
  // failure shows every differing row.
  void expectTotalsMatchLines() const { EXPECT_EQ(book_.text(kTotalsDisagreeing), ""); }

  // Every request of a change must succeed, or the change tested nothing.
  void expectOK(const testutil::ServedBook::Reply& reply) const {
    // Any 2xx status counts as success; the raw reply goes into the failure message.
    EXPECT_GE(reply.status, 200) << reply.raw;
    EXPECT_LT(reply.status, 300) << reply.raw;
  }

  // The id of the entry's first line on the account, returned as text; callers convert it with
  // stoll.
  std::string lineOf(int64_t entry, int64_t account) const {
    return book_.text(fmt::format(
        "SELECT id FROM journal_lines WHERE entry_id = {} AND account_id = {} ORDER BY id LIMIT 1",
        entry, account));
  }
  // The first line on the account coded 9000 whose entry memo matches the LIKE pattern, as text;
  // the text is empty when there is none.
  std::string uncategorizedLine(const std::string& memoLike) const {
    return book_.text(
        "SELECT jl.id FROM journal_lines jl JOIN journal_entries je ON je.id = jl.entry_id "
        "JOIN accounts a ON a.id = jl.account_id WHERE a.code = '9000' AND je.memo LIKE '" +
        memoLike + "' ORDER BY jl.id LIMIT 1");
  }

  // Posts a balanced two-line sale, debiting checking and crediting sales. Returns the new entry's
  // id, or 0 when the reply has none, which callers assert against.
  int64_t postSale(const std::string& date, int64_t cents) const {
    auto entry = book_.postEntry(date, "sale",
                                 {{{"account_id", checking_}, {"debit", cents}, {"credit", 0}},
                                  {{"account_id", sales_}, {"debit", 0}, {"credit", cents}}});
    return entry.value("id", int64_t{0});
  }

  // A statement row for checking, hashed over the same account, date, description and amount. With
  // no contra account and skip false, it lands on the uncategorized account, where
  // uncategorizedLine finds it later.
  json importRow(const std::string& date, const std::string& description, int64_t amount) const {
    return {{"date", date},
            {"description", description},
            {"amount", amount},
            {"hash", computeHash(checking_, date, description, amount)},
            {"contra_account_id", nullptr},
            {"skip", false}};
  }

  testutil::ServedBook book_;
  int64_t checking_ = 0, sales_ = 0, office_ = 0, meals_ = 0;
};

// The cases run in order on one book, each starting from what the earlier ones left, and the
// totals are compared after every change. kept, moved and removed are the entries that later cases
// edit, re-date or delete.
TEST_F(DayTotals, FollowEveryKindOfChange) {
  const int64_t kept = postSale("2026-02-01", 5000);
  const int64_t moved = postSale("2026-02-01", 700);
  const int64_t removed = postSale("2026-02-02", 900);
  // The product is nonzero only when all three posts returned an id.
  ASSERT_NE(kept * moved * removed, 0);

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const std::string entries = "/api/journal-entries/";
  const Case kCases[] = {
      {"entry created beside others on its day",
       [&] { ASSERT_NE(postSale("2026-02-01", 300), 0); }},
      {"entry's amounts changed",
       [&] {
         // Both lines change to 6100, so the entry stays balanced while its day's totals change.
         expectOK(book_.put(
             entries + std::to_string(kept),
             {{"lines",
               {{{"id", std::stoll(lineOf(kept, checking_))}, {"debit", 6100}, {"credit", 0}},
                {{"id", std::stoll(lineOf(kept, sales_))}, {"debit", 0}, {"credit", 6100}}}}}));
       }},
      {"entry re-dated",
       [&] {
         // Re-dating moves the entry's amounts from one day's totals to another's.
         expectOK(book_.put(entries + std::to_string(moved), {{"date", "2026-03-15"}}));
       }},
      {"line moved to another account",
       [&] {
         expectOK(book_.patch("/api/journal-lines/" + lineOf(kept, sales_) + "/account",
                              {{"account_id", book_.accountId("4100")}}));
       }},
      {"entry reversed",
       [&] { expectOK(book_.call("POST", entries + std::to_string(kept) + "/reverse")); }},
      {"entry deleted", [&] { expectOK(book_.call("DELETE", entries + std::to_string(removed))); }},
      {"statement imported",
       [&] {
         json body = {{"format", "chase_checking"},
                      {"account_id", checking_},
                      {"filename", "statement.csv"},
                      {"rows",
                       {importRow("2026-02-03", "COFFEE ONE", -450),
                        importRow("2026-02-03", "COFFEE TWO", -550),
                        importRow("2026-02-04", "PAPER SHOP", -12000),
                        importRow("2026-02-04", "LUNCH PLACE", -3000)}}};
         expectOK(book_.call("POST", "/api/imports/commit", body.dump()));
       }},
      {"transfer paired at import",
       [&] {
         // The card row pairs with COFFEE TWO's queued line through pair_line_id; its hash is
         // computed on the card account with the amount negated.
         const int64_t card = book_.accountId("2100");
         json row = {{"date", "2026-02-05"},
                     {"description", "PAYMENT THANK YOU"},
                     {"amount", 550},
                     {"hash", computeHash(card, "2026-02-05", "PAYMENT THANK YOU", -550)},
                     {"skip", false},
                     {"pair_line_id", std::stoll(uncategorizedLine("COFFEE TWO%"))}};
         json body = {{"format", "chase_credit"},
                      {"account_id", card},
                      {"filename", "card.csv"},
                      {"rows", {row}}};
         expectOK(book_.call("POST", "/api/imports/commit", body.dump()));
       }},
      {"transfer halves merged",
       [&] {
         // Imports one savings row, then merges the LUNCH PLACE half with that row's queued line
         // through the pair route. The merge deletes one entry and moves a line to another
         // account.
         const int64_t savings = book_.accountId("1020");
         json body = {{"format", "chase_checking"},
                      {"account_id", savings},
                      {"filename", "savings.csv"},
                      {"rows",
                       {{{"date", "2026-02-06"},
                         {"description", "TRANSFER FROM CHK"},
                         {"amount", 3000},
                         {"hash", computeHash(savings, "2026-02-06", "TRANSFER FROM CHK", 3000)},
                         {"skip", false}}}}};
         expectOK(book_.call("POST", "/api/imports/commit", body.dump()));
         expectOK(book_.post("/api/uncategorized/" + uncategorizedLine("LUNCH PLACE%") + "/pair",
                             {{"line_id", std::stoll(uncategorizedLine("TRANSFER FROM CHK%"))}}));
       }},
      {"line categorized",
       [&] {
         expectOK(book_.patch("/api/uncategorized/" + uncategorizedLine("COFFEE ONE%"),
                              {{"account_id", meals_}}));
       }},
      {"line split",
       [&] {
         // 8000 + 4000 equals PAPER SHOP's 12000, so the split is accepted and one new line is
         // added to the entry.
         json splits = {{{"account_id", office_}, {"amount", 8000}, {"memo", ""}},
                        {{"account_id", meals_}, {"amount", 4000}, {"memo", ""}}};
         expectOK(book_.call("POST",
                             "/api/uncategorized/" + uncategorizedLine("PAPER SHOP%") + "/split",
                             json{{"splits", splits}}.dump()));
       }},
      {"line recategorized",
       [&] {
         // Takes the newest meals line, left by the categorize or the split above, and moves it to
         // office.
         expectOK(book_.patch("/api/journal-lines/" +
                                  book_.text("SELECT MAX(id) FROM journal_lines WHERE "
                                             "account_id = " +
                                             std::to_string(meals_)) +
                                  "/recategorize",
                              {{"account_id", office_}}));
       }},
      {"import undone",
       [&] {
         // Undoes the most recent import.
         expectOK(
             book_.call("DELETE", "/api/imports/" + book_.text("SELECT MAX(id) FROM imports")));
       }},
      {"plain SQL: entry and lines inserted",
       [&] {
         // Plain SQL bypasses the program, so only the book's triggers can keep the totals up to
         // date here and below.
         book_.exec(
             "INSERT INTO journal_entries (date, memo) VALUES ('2026-04-01', 'sql');"
             "INSERT INTO journal_lines (entry_id, account_id, debit, credit) VALUES "
             "((SELECT MAX(id) FROM journal_entries), " +
             std::to_string(office_) + ", 2500, 0), ((SELECT MAX(id) FROM journal_entries), " +
             std::to_string(checking_) + ", 0, 2500)");
       }},
      {"plain SQL: amounts and accounts updated",
       [&] {
         // Both sides of the entry grow by 1, so it stays balanced.
         book_.exec("UPDATE journal_lines SET debit = debit + 1 WHERE debit > 0 AND entry_id = " +
                    std::to_string(kept));
         book_.exec(
             "UPDATE journal_lines SET credit = credit + 1 WHERE credit > 0 AND entry_id = " +
             std::to_string(kept));
         book_.exec("UPDATE journal_lines SET account_id = " + std::to_string(meals_) +
                    " WHERE account_id = " + std::to_string(office_));
       }},
      {"plain SQL: lines moved to another entry",
       [&] {
         // Moving lines to another entry changes their day without touching the lines' own date.
         book_.exec("UPDATE journal_lines SET entry_id = " + std::to_string(moved) +
                    " WHERE entry_id = (SELECT MAX(id) FROM journal_entries)");
       }},
      {"plain SQL: several entries re-dated at once",
       [&] {
         // One statement re-dates every entry before the 4th of February.
         book_.exec("UPDATE journal_entries SET date = '2026-05-05' WHERE date < '2026-02-04'");
       }},
      {"plain SQL: lines and their entry deleted",
       [&] {
         // The lines are removed first, then their entry.
         book_.exec("DELETE FROM journal_lines WHERE entry_id = " + std::to_string(moved) +
                    "; DELETE FROM journal_entries WHERE id = " + std::to_string(moved));
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    c.change();
    expectTotalsMatchLines();
  }
  // The comparison saw real rows on both sides.
  EXPECT_NE(book_.text("SELECT COUNT(*) FROM account_day_totals WHERE lines > 0"), "0");
}

// A book from before the totals, or one whose writer dropped a trigger and then changed lines,
// gets the table and every trigger rebuilt when it is opened.
TEST_F(DayTotals, AreRebuiltWhenOpeningABookThatLacksThem) {
  // The four triggers that keep the totals.
  const std::string kAllTriggers =
      "DROP TRIGGER account_day_totals_line_insert; DROP TRIGGER account_day_totals_line_delete;"
      "DROP TRIGGER account_day_totals_line_update; DROP TRIGGER account_day_totals_entry_date;";
  struct Case {
    const char* name;
    std::string breakage;
  };
  const Case kCases[] = {
      {"an older book", kAllTriggers + "DROP TABLE account_day_totals;"},
      {"the insert trigger dropped", "DROP TRIGGER account_day_totals_line_insert;"},
      {"the update trigger dropped", "DROP TRIGGER account_day_totals_line_update;"},
      {"the date trigger dropped", "DROP TRIGGER account_day_totals_entry_date;"},
  };
  // Each case posts its sale on its own day in June and re-dates it to a day in July, so no two
  // cases share a day.
  int day = 1;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const int64_t entry = postSale(fmt::format("2026-06-{:02}", day++), 1000);
    // With part or all of the upkeep dropped, the insert, the doubling and the re-date below leave
    // the kept totals behind the lines.
    book_.exec(c.breakage);
    // Changes the totals no longer follow, where any of the table or triggers is left.
    book_.exec(fmt::format(
        "INSERT INTO journal_lines (entry_id, account_id, debit, credit) VALUES ({}, {}, 5, 0)",
        entry, office_));
    book_.exec("UPDATE journal_lines SET debit = debit * 2, credit = credit * 2 WHERE entry_id = " +
               std::to_string(entry));
    book_.exec(
        fmt::format("UPDATE journal_entries SET date = '2026-07-{:02}' WHERE id = {}", day, entry));
    // Reopening has to recreate the table and all four triggers and bring the totals back in line
    // with the lines.
    book_.reopen();
    EXPECT_EQ(book_.text("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                         "WHERE name LIKE 'account_day_totals%' ORDER BY name)"),
              "account_day_totals,account_day_totals_entry_date,account_day_totals_line_delete,"
              "account_day_totals_line_insert,account_day_totals_line_update");
    expectTotalsMatchLines();
    // Also checks that a fresh change after reopening is followed.
    postSale("2026-06-30", 10);  // the rebuilt triggers keep it up
    expectTotalsMatchLines();
  }
}

// Rebuilding a book whose one day already leaves 64 bits keeps that total floating-point, as
// the triggers would have, instead of failing to open.
TEST_F(DayTotals, RebuildKeepsADayBeyond64BitsOutOfRange) {
  // Without the table or any trigger, the huge lines below are never totalled until the book is
  // reopened.
  book_.exec(
      "DROP TABLE account_day_totals; DROP TRIGGER account_day_totals_line_insert;"
      "DROP TRIGGER account_day_totals_line_delete; DROP TRIGGER account_day_totals_line_update;"
      "DROP TRIGGER account_day_totals_entry_date;"
      "INSERT INTO journal_entries (date, memo) VALUES ('2026-01-05', 'huge')");
  // Two debits of 2^62 + 1 on the same day add up to 2^63 + 2, which is past the largest int64.
  for (int i = 0; i < 2; ++i) {
    book_.exec(
        fmt::format("INSERT INTO journal_lines (entry_id, account_id, debit, credit) VALUES "
                    "((SELECT MAX(id) FROM journal_entries), {}, 4611686018427387905, 0)",
                    checking_));
  }
  // A normal sale on the next day gives an ordinary integer total to compare against.
  postSale("2026-01-06", 10);
  // After the rebuild, the huge day is stored as real with its two lines counted, and the next day
  // stays integer.
  book_.reopen();
  EXPECT_EQ(book_.text("SELECT group_concat(day || ':' || typeof(debit) || ':' || lines, ',') "
                       "FROM account_day_totals WHERE account_id = " +
                       std::to_string(checking_)),
            "2026-01-05:real:2,2026-01-06:integer:1");
}

// A day's total that leaves 64 bits is kept as SQLite's floating-point value; every report that
// adds it refuses with the account's name instead of answering a rounded figure.
TEST_F(DayTotals, ATotalBeyond64BitsIsRefusedByName) {
  const std::string kHuge = "4611686018427387905";  // 2^62 + 1: two on one day leave 64 bits
  book_.exec("INSERT INTO journal_entries (date, memo) VALUES ('2026-01-05', 'huge')");
  for (int i = 0; i < 2; ++i) {
    // Each pass adds a balanced pair, checking debited and sales credited with the same huge
    // amount, so checking's day total overflows.
    book_.exec(
        fmt::format("INSERT INTO journal_lines (entry_id, account_id, debit, credit) VALUES "
                    "((SELECT MAX(id) FROM journal_entries), {0}, {2}, 0), "
                    "((SELECT MAX(id) FROM journal_entries), {1}, 0, {2})",
                    checking_, sales_, kHuge));
  }
  // The triggers have already stored the day's debit as real, before any report runs.
  ASSERT_EQ(book_.text("SELECT typeof(debit) FROM account_day_totals WHERE account_id = " +
                       std::to_string(checking_)),
            "real");
  // Pinning today fixes the date windows of the dashboard and the forecast. Unpinning at the end
  // still runs after a failed EXPECT, because EXPECT does not return.
  util::pinTodayForTesting("2026-01-31");
  // Every listed route reads totals that include checking's day, and each must fail with 500 and
  // name the account by code and name.
  for (const std::string& target :
       std::vector<std::string>{"/api/accounts", "/api/accounts/" + std::to_string(checking_),
                                "/api/reports/balance-sheet?as_of=2026-12-31",
                                "/api/reports/pnl?from=2026-01-01&to=2026-12-31",
                                "/api/reports/dashboard", "/api/forecast"}) {
    SCOPED_TRACE(target);
    auto reply = book_.get(target);
    EXPECT_EQ(reply.status, 500) << reply.raw;
    EXPECT_EQ(reply.body["error"], "total of account 1010 Checking is out of range") << reply.raw;
  }
  util::pinTodayForTesting(std::nullopt);
}

}  // namespace
}  // namespace tallyfox::store
