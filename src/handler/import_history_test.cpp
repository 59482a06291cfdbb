// GET /api/imports and DELETE /api/imports/{id} through the router on a temporary book.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "testutil/db.h"
#include "testutil/served_book.h"

namespace tallyfox::handler {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testutil::ServedBook;

// A checking statement of ten rows whose first two are identical, so the second row's entry
// has no hash record of its own.
std::string checkingStatement() {
  std::ifstream in(fs::path(TALLYFOX_FIXTURES_DIR) / "statements" / "chase_checking" /
                       "walletwhisper-chase-checking-Chase5678_Activity.CSV",
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The header line and the rows [first, last) of a statement, rows counted from 0.
std::string statementRows(const std::string& statement, size_t first, size_t last) {
  std::istringstream lines(statement);
  std::string line, out;
  std::getline(lines, line);
  out = line + "\n";
  for (size_t row = 0; row < last && std::getline(lines, line); ++row)
    if (row >= first) out += line + "\n";
  return out;
}

// A book with the statement import's steps as the import screen takes them, and what the
// tests read back.
class ImportingBook {
 public:
  ServedBook::Reply preview(const std::string& content, const std::string& format,
                            int64_t account) const {
    return book.serve(testutil::makeFormRequest(
        "/api/imports/preview",
        {testutil::formField("format", format),
         testutil::formField("account_id", std::to_string(account)), testutil::formFile(content)}));
  }
  // Rows of a checking statement the preview flags as duplicates.
  int duplicates(const std::string& content) const {
    auto shown = preview(content, "chase_checking", checking);
    EXPECT_EQ(shown.status, 200) << shown.raw;
    int flagged = 0;
    for (const auto& row : shown.body["rows"]) flagged += row["duplicate"].get<bool>() ? 1 : 0;
    return flagged;
  }
  // Commits the statement as the import screen does with no choices made: rows flagged as
  // duplicates left out, the others on the uncategorized account (no rule applied, so a second
  // import writes what the first did). Returns the import id.
  int64_t importStatement(const std::string& content, const std::string& filename,
                          const std::string& format = "chase_checking", int64_t account = 0) const {
    if (account == 0) account = checking;
    auto shown = preview(content, format, account);
    EXPECT_EQ(shown.status, 200) << shown.raw;
    json rows = json::array();
    for (const auto& row : shown.body["rows"])
      rows.push_back({{"date", row["date"]},
                      {"description", row["description"]},
                      {"amount", row["amount"]},
                      {"hash", row["hash"]},
                      {"contra_account_id", nullptr},
                      {"skip", row["duplicate"]},
                      {"no_auto_rule", true}});
    json body = {
        {"format", format}, {"account_id", account}, {"filename", filename}, {"rows", rows}};
    auto stored = book.call("POST", "/api/imports/commit", body.dump());
    EXPECT_EQ(stored.status, 201) << stored.raw;
    return stored.body.value("id", int64_t{0});
  }
  ServedBook::Reply undo(const std::string& id) const {
    return book.call("DELETE", "/api/imports/" + id);
  }
  ServedBook::Reply undo(int64_t id) const { return undo(std::to_string(id)); }

  // Every imported entry as "date memo = account:debit:credit:memo ..." in id order, without
  // ids, so two imports of one file compare equal.
  std::vector<std::string> importedEntries() const {
    return testutil::queryColumn(
        *book.db(),
        "SELECT je.date || ' ' || je.memo || ' =' || (SELECT group_concat(' ' || account_id || ':' "
        "|| debit || ':' || credit || ':' || memo, '') FROM (SELECT * FROM journal_lines "
        "WHERE entry_id = je.id ORDER BY id)) FROM journal_entries je WHERE je.source = 'import' "
        "ORDER BY je.id");
  }
  // The id of the `n`th imported entry (from 0) of import `importId`'s recorded range.
  int64_t entryOf(int64_t importId, int n) const {
    return std::stoll(book.text(
        "SELECT id FROM journal_entries WHERE source = 'import' AND id >= (SELECT "
        "CAST(substr(value, 1, instr(value, '-') - 1) AS INTEGER) FROM settings WHERE key = "
        "'import_entries:" +
        std::to_string(importId) + "') ORDER BY id LIMIT 1 OFFSET " + std::to_string(n)));
  }
  // The entry's line on the uncategorized account.
  int64_t queueLine(int64_t entry) const {
    return std::stoll(
        book.text("SELECT id FROM journal_lines WHERE entry_id = " + std::to_string(entry) +
                  " AND account_id = " + std::to_string(queue)));
  }
  std::map<std::string, int64_t> balances() const {
    std::map<std::string, int64_t> byCode;
    for (const auto& account : book.get("/api/accounts").body)
      byCode[account["code"]] = account["balance"];
    return byCode;
  }
  std::string count(const std::string& table) const {
    return book.text("SELECT COUNT(*) FROM " + table);
  }

  ServedBook book;
  const int64_t checking = book.accountId("1010");
  const int64_t card = book.accountId("2100");
  const int64_t queue = book.accountId("9000");
  const int64_t office = book.accountId("6500");
  const int64_t meals = book.accountId("6450");
  const int64_t utilities = book.accountId("6900");
};

TEST(ImportHistoryApi, ListsEveryImportNewestFirstWithWhatItStillHolds) {
  ImportingBook t;
  auto empty = t.book.get("/api/imports");
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.raw, "[]\n");

  const std::string statement = checkingStatement();
  const int64_t checking = t.importStatement(statement, "checking.csv");
  const int64_t card = t.importStatement(
      "Transaction Date,Post Date,Description,Category,Type,Amount,Memo\n"
      "01/05/2026,01/06/2026,PAPER SUPPLY CO,Shopping,Sale,-20.00,\n"
      "01/09/2026,01/09/2026,PAYMENT THANK YOU,,Payment,20.00,\n",
      "card.csv", "chase_credit", t.card);
  // Made before entry ranges were kept, into an account since removed: its entries are found by
  // their hash records, which miss the second of the two identical rows.
  const int64_t gone = t.book.addAccount("1090", "Old Bank", "asset");
  const int64_t legacy =
      t.importStatement(statementRows(statement, 0, 4), "legacy.csv", "chase_checking", gone);
  t.book.exec("DELETE FROM settings WHERE key = 'import_entries:" + std::to_string(legacy) + "'");
  t.book.exec("PRAGMA foreign_keys = OFF; DELETE FROM accounts WHERE id = " + std::to_string(gone) +
              "; PRAGMA foreign_keys = ON");
  // Ties on imported_at are broken by the higher id.
  t.book.exec("UPDATE imports SET imported_at = CASE id WHEN " + std::to_string(card) +
              " THEN '2026-03-02 08:00:00' ELSE '2026-03-01 08:00:00' END");
  // One entry of the checking import deleted, both lines of another reconciled.
  ASSERT_EQ(t.book.call("DELETE", "/api/journal-entries/" + std::to_string(t.entryOf(checking, 4)))
                .status,
            200);
  t.book.exec("UPDATE journal_lines SET recon_status = 'reconciled' WHERE entry_id = " +
              std::to_string(t.entryOf(checking, 5)));
  // The card import was read with the old sign.
  t.book.exec("UPDATE settings SET value = '" + std::to_string(card) +
              "' WHERE key = 'chase_credit_old_sign_through_import'");

  auto listed = t.book.get("/api/imports");
  ASSERT_EQ(listed.status, 200) << listed.raw;
  const auto item = [](int64_t id, const std::string& file, int64_t account,
                       const std::string& name, const std::string& format, int rows,
                       const std::string& at, int entries, int reconciled) {
    return fmt::format(
        R"({{"id":{},"filename":"{}","account_id":{},"account_name":"{}","format":"{}",)"
        R"("row_count":{},"imported_at":"{}","entries":{},"reconciled_lines":{})",
        id, file, account, name, format, rows, at, entries, reconciled);
  };
  EXPECT_EQ(listed.raw, "[" +
                            item(card, "card.csv", t.card, "Credit Card", "chase_credit", 2,
                                 "2026-03-02 08:00:00", 2, 0) +
                            R"(,"old_card_sign":true},)" +
                            item(legacy, "legacy.csv", gone, "", "chase_checking", 4,
                                 "2026-03-01 08:00:00", 3, 0) +
                            "}," +
                            item(checking, "checking.csv", t.checking, "Checking", "chase_checking",
                                 10, "2026-03-01 08:00:00", 9, 2) +
                            "}]\n");
}

TEST(ImportHistoryApi, UndoRemovesEveryEntryWhereverItsLinesWereMoved) {
  ImportingBook t;
  t.book.postEntry("2026-09-30", "Opening deposit",
                   {{{"account_id", t.checking}, {"debit", 100000}, {"credit", 0}},
                    {{"account_id", t.book.accountId("3000")}, {"debit", 0}, {"credit", 100000}}});
  const auto before = t.balances();
  const std::string rulesBefore = t.count("categorize_rules");
  const std::string statement = checkingStatement();
  const int64_t id = t.importStatement(statement, "checking.csv");
  const auto firstImport = t.importedEntries();
  ASSERT_EQ(firstImport.size(), 10u);
  // The range covers the entries the commit wrote, after the manual one.
  EXPECT_EQ(t.book.text("SELECT value FROM settings WHERE key = 'import_entries:" +
                        std::to_string(id) + "'"),
            "2-11");

  // Categorized, split, then categorized and moved again; each teaches a rule.
  const std::string queued = "/api/uncategorized/";
  ASSERT_EQ(
      t.book
          .patch(queued + std::to_string(t.queueLine(t.entryOf(id, 0))), {{"account_id", t.meals}})
          .status,
      200);
  const json shares = {{{"account_id", t.utilities}, {"amount", 10000}, {"memo", ""}},
                       {{"account_id", t.office}, {"amount", 1550}, {"memo", "part"}}};
  auto split = t.book.post(queued + std::to_string(t.queueLine(t.entryOf(id, 2))) + "/split",
                           {{"splits", shares}});
  ASSERT_EQ(split.status, 200) << split.raw;
  const int64_t moved = t.queueLine(t.entryOf(id, 3));
  ASSERT_EQ(t.book.patch(queued + std::to_string(moved), {{"account_id", t.meals}}).status, 200);
  ASSERT_EQ(t.book
                .patch("/api/journal-lines/" + std::to_string(moved) + "/recategorize",
                       {{"account_id", t.office}})
                .status,
            200);
  const std::string rulesLearned = t.count("categorize_rules");
  ASSERT_NE(rulesLearned, rulesBefore);

  auto undone = t.undo(id);
  ASSERT_EQ(undone.status, 200) << undone.raw;
  EXPECT_EQ(undone.raw, "{\"status\":\"ok\",\"entries_deleted\":10}\n");
  EXPECT_EQ(t.book.text("PRAGMA foreign_key_check"), "") << "nothing points at a deleted row";
  EXPECT_EQ(t.importedEntries(), std::vector<std::string>{});
  EXPECT_EQ(t.count("journal_entries"), "1");
  EXPECT_EQ(t.balances(), before);
  EXPECT_EQ(t.count("import_hashes"), "0");
  EXPECT_EQ(t.count("imports"), "0");
  EXPECT_EQ(t.count("settings WHERE key LIKE 'import_entries:%'"), "0");
  EXPECT_EQ(t.book.get("/api/imports").raw, "[]\n");
  EXPECT_EQ(t.count("categorize_rules"), rulesLearned);
  EXPECT_EQ(t.book.get("/api/uncategorized/count").body, (json{{"count", 0}}));

  // The statement imports again as if for the first time.
  EXPECT_EQ(t.duplicates(statement), 0);
  const int64_t again = t.importStatement(statement, "checking.csv");
  EXPECT_EQ(t.importedEntries(), firstImport);
  EXPECT_EQ(t.book.get("/api/imports").body[0]["entries"], 10);
  EXPECT_EQ(t.undo(again).status, 200);
  EXPECT_EQ(t.undo(again).status, 404);
}

TEST(ImportHistoryApi, RefusalsComeInOrderAndLeaveTheBookUnchanged) {
  // Reconciles one line of each of the import's entries `entries` (counted from 0).
  const auto reconcile = [](const ImportingBook& t, int64_t id, std::vector<int> entries) {
    for (int n : entries)
      t.book.exec("UPDATE journal_lines SET recon_status = 'reconciled' WHERE id = " +
                  std::to_string(t.queueLine(t.entryOf(id, n))));
  };
  // Reverses the import's entries `entries` in that order; returns the reversals' ids.
  const auto reverse = [](const ImportingBook& t, int64_t id, std::vector<int> entries) {
    std::vector<int64_t> reversals;
    for (int n : entries) {
      auto reversal = t.book.post(
          "/api/journal-entries/" + std::to_string(t.entryOf(id, n)) + "/reverse", json::object());
      EXPECT_EQ(reversal.status, 201) << reversal.raw;
      reversals.push_back(reversal.body.value("id", int64_t{0}));
    }
    return reversals;
  };
  struct Target {
    std::string id;
    std::string error;
  };
  struct Case {
    const char* name;
    int status;
    // Prepares the book holding import `id`; answers the id to undo and the refusal expected.
    std::function<Target(const ImportingBook&, int64_t id)> arrange;
  };
  const Case cases[] = {
      {"unreadable id", 400,
       [](auto&, int64_t) {
         return Target{"1x", "invalid id"};
       }},
      {"unknown import", 404,
       [](auto&, int64_t id) {
         return Target{std::to_string(id + 1), fmt::format("import {} not found", id + 1)};
       }},
      {"reconciled lines", 409,
       [&](const ImportingBook& t, int64_t id) {
         reconcile(t, id, {6, 1});
         return Target{std::to_string(id), fmt::format("import {} has 2 reconciled lines", id)};
       }},
      {"reversed entries: the lowest one, by its lowest reversal", 409,
       [&](const ImportingBook& t, int64_t id) {
         const auto reversals = reverse(t, id, {7, 3});
         // A later second reversal of the same entry, written past the API's check.
         t.book.insert(
             "INSERT INTO journal_entries (date, memo, source, ref_entry_id) "
             "VALUES ('2026-10-31', 'again', 'reversal', ?)",
             t.entryOf(id, 3));
         return Target{std::to_string(id),
                       fmt::format("entry {} of import {} was reversed by entry {}",
                                   t.entryOf(id, 3), id, reversals[1])};
       }},
      {"reconciled before reversed", 409,
       [&](const ImportingBook& t, int64_t id) {
         reverse(t, id, {0});
         reconcile(t, id, {9});
         return Target{std::to_string(id), fmt::format("import {} has 1 reconciled lines", id)};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImportingBook t;
    const int64_t id = t.importStatement(checkingStatement(), "checking.csv");
    const Target target = c.arrange(t, id);
    const std::string state = t.book.wholeBookState();
    auto refused = t.undo(target.id);
    EXPECT_EQ(refused.status, c.status) << refused.raw;
    EXPECT_EQ(refused.body, (json{{"error", target.error}}));
    EXPECT_EQ(t.book.wholeBookState(), state);
  }
}

TEST(ImportHistoryApi, UndoingOneOfTwoOverlappingImportsLeavesTheOther) {
  const std::string statement = checkingStatement();
  const std::string early = statementRows(statement, 0, 6);
  const std::string late = statementRows(statement, 3, 10);
  for (const bool undoEarly : {true, false}) {
    SCOPED_TRACE(undoEarly ? "undo the earlier import" : "undo the later import");
    ImportingBook t;
    const int64_t first = t.importStatement(early, "early.csv");
    const auto earlyEntries = t.importedEntries();
    // The overlap is flagged and left out, as the import screen does.
    EXPECT_EQ(t.duplicates(late), 3);
    const int64_t second = t.importStatement(late, "late.csv");
    const auto all = t.importedEntries();
    ASSERT_EQ(all.size(), 10u);
    const std::vector<std::string> lateEntries(all.begin() + 6, all.end());

    auto undone = t.undo(undoEarly ? first : second);
    ASSERT_EQ(undone.status, 200) << undone.raw;
    EXPECT_EQ(undone.body["entries_deleted"], undoEarly ? 6 : 4);
    EXPECT_EQ(t.importedEntries(), undoEarly ? lateEntries : earlyEntries);
    EXPECT_EQ(t.book.text("PRAGMA foreign_key_check"), "");
    auto listed = t.book.get("/api/imports");
    ASSERT_EQ(listed.body.size(), 1u);
    EXPECT_EQ(listed.body[0]["id"], undoEarly ? second : first);
    EXPECT_EQ(listed.body[0]["entries"], undoEarly ? 4 : 6);
    // The kept import's rows are still known; the undone one's are not.
    EXPECT_EQ(t.duplicates(undoEarly ? late : early), undoEarly ? 4 : 6);
    EXPECT_EQ(t.duplicates(undoEarly ? early : late), undoEarly ? 0 : 3);
  }
}

TEST(ImportHistoryApi, ImportsWithoutARangeAreUndoneByTheirHashLinks) {
  ImportingBook t;
  const std::string statement = checkingStatement();
  const int64_t id = t.importStatement(statement, "checking.csv");
  const int64_t unlinked = t.entryOf(id, 1);  // the second of the two identical rows
  t.book.exec("DELETE FROM settings WHERE key = 'import_entries:" + std::to_string(id) + "'");
  // Every row a duplicate, none written: such an import has no range either.
  const int64_t none = t.importStatement(statement, "again.csv");

  auto undone = t.undo(id);
  ASSERT_EQ(undone.status, 200) << undone.raw;
  EXPECT_EQ(undone.body["entries_deleted"], 9);
  EXPECT_EQ(t.book.text("SELECT group_concat(id) FROM journal_entries"), std::to_string(unlinked));
  EXPECT_EQ(t.count("import_hashes"), "0");
  EXPECT_EQ(t.book.text("PRAGMA foreign_key_check"), "");

  auto empty = t.undo(none);
  ASSERT_EQ(empty.status, 200) << empty.raw;
  EXPECT_EQ(empty.body["entries_deleted"], 0);
  EXPECT_EQ(t.count("imports"), "0");
}

}  // namespace
}  // namespace tallyfox::handler
