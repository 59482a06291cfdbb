/*
 * Tests Open and the connection pool on real book files in a temporary folder: the tables, indexes
 * and columns of a new book, the settings on every pooled connection, the line checks, unusable
 * paths, each upgrade step for older books, borrowing after close, the statistics gathered at
 * close, and the commit counter. Older books are built by hand through Database::create, which
 * runs the connection settings but no schema. They are then closed, so Open meets them as files on
 * disk. Most checks compare one column of query results as a list of strings.
 */
#include "db/open.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testutil/db.h"
#include "testutil/temp_dir.h"

namespace tallyfox::db {
namespace {

// Borrows a connection for one batch of statements and hands it back to the pool when the call
// returns, so no test keeps a connection across steps; a failed borrow comes back as the error.
Status execOn(Database& db, const std::string& sql) {
  auto conn = db.acquire();
  if (!conn) return std::unexpected(conn.error());
  return (*conn)->exec(sql);
}

// The expected lists fix the file format: tables are listed in sqlite_master rowid order, which is
// creation order, and the index list also holds the automatic indexes SQLite makes for unique
// constraints.
TEST(Open, NewBookHasTheWholeFileFormat) {
  testutil::TempDir dir;
  auto db = Open(dir.file("new.db"));
  ASSERT_TRUE(db.has_value()) << db.error().message;

  EXPECT_EQ(testutil::queryColumn(**db,
                                  "SELECT name FROM sqlite_master WHERE type='table' "
                                  "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"),
            (std::vector<std::string>{"accounts", "journal_entries", "journal_lines",
                                      "reconciliations", "imports", "import_hashes", "settings",
                                      "categorize_rules", "account_day_totals"}));
  EXPECT_EQ(testutil::queryColumn(
                **db, "SELECT name FROM sqlite_master WHERE type='index' ORDER BY name"),
            (std::vector<std::string>{
                "idx_accounts_parent", "idx_accounts_type", "idx_categorize_rules_vendor_key",
                "idx_journal_entries_date", "idx_journal_lines_account", "idx_journal_lines_entry",
                "idx_journal_lines_recon", "sqlite_autoindex_accounts_1",
                "sqlite_autoindex_categorize_rules_1", "sqlite_autoindex_import_hashes_1",
                "sqlite_autoindex_settings_1"}));

  struct Case {
    const char* table;
    std::vector<std::string> columns;
  };
  const Case kCases[] = {
      {"accounts",
       {"id", "code", "name", "account_type", "parent_id", "placeholder", "active", "created_at",
        "updated_at"}},
      {"journal_entries", {"id", "date", "memo", "source", "ref_entry_id", "created_at"}},
      {"journal_lines",
       {"id", "entry_id", "account_id", "debit", "credit", "memo", "recon_status"}},
      {"reconciliations",
       {"id", "account_id", "statement_date", "statement_bal", "reconciled_at", "created_at"}},
      {"imports", {"id", "filename", "account_id", "format", "row_count", "imported_at"}},
      {"import_hashes", {"id", "import_id", "line_hash", "journal_line_id"}},
      {"settings", {"key", "value"}},
      {"categorize_rules",
       {"id", "normalized_memo", "rule_type", "account_id", "splits", "hit_count",
        "last_matched_at", "vendor_key", "created_at", "updated_at"}},
      {"account_day_totals", {"account_id", "day", "debit", "credit", "lines"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(testutil::queryColumn(
                  **db, std::string("SELECT name FROM pragma_table_info('") + c.table + "')"),
              c.columns);
  }
}

// The pool opens a second connection only while the first is still borrowed, so checking both
// shows that the settings are applied on every open, not only on the connection Open used.
TEST(Open, EveryPooledConnectionCarriesTheSettings) {
  testutil::TempDir dir;
  auto db = Open(dir.file("book.db"));
  ASSERT_TRUE(db.has_value());
  auto first = (*db)->acquire();
  auto second = (*db)->acquire();  // a second connection, opened while the first is borrowed
  ASSERT_TRUE(first && second);
  for (auto* conn : {&*first, &*second}) {
    auto fk = (*conn)->prepare("PRAGMA foreign_keys");
    ASSERT_TRUE(fk && fk->step().value_or(false));
    EXPECT_EQ(fk->int64(0), 1);
    auto busy = (*conn)->prepare("PRAGMA busy_timeout");
    ASSERT_TRUE(busy && busy->step().value_or(false));
    EXPECT_EQ(busy->int64(0), 5000);
  }
}

// With account 1 and entry 1 in place, three lines must be refused: one with neither side set, one
// with a debit and a credit of 5, and one naming account 99, which fails only when foreign keys
// are on.
TEST(Open, LineChecksRejectZeroAndTwoSidedLines) {
  testutil::TempDir dir;
  auto db = Open(dir.file("book.db"));
  ASSERT_TRUE(db.has_value());
  ASSERT_TRUE(execOn(**db,
                     "INSERT INTO accounts (code, name, account_type) VALUES ('1', 'a', 'asset');"
                     "INSERT INTO journal_entries (date) VALUES ('2024-01-01');"));
  EXPECT_FALSE(execOn(**db, "INSERT INTO journal_lines (entry_id, account_id) VALUES (1, 1)"));
  EXPECT_FALSE(execOn(
      **db, "INSERT INTO journal_lines (entry_id, account_id, debit, credit) VALUES (1, 1, 5, 5)"));
  EXPECT_FALSE(
      execOn(**db, "INSERT INTO journal_lines (entry_id, account_id, debit) VALUES (1, 99, 5)"))
      << "foreign keys are enforced";
  EXPECT_TRUE(
      execOn(**db, "INSERT INTO journal_lines (entry_id, account_id, debit) VALUES (1, 1, 5)"));
}

TEST(Open, ReportsUnusablePaths) {
  testutil::TempDir dir;
  auto missingFolder = Open(dir.file("no/such/folder/book.db"));
  ASSERT_FALSE(missingFolder.has_value());
  EXPECT_EQ(missingFolder.error().message.rfind("pragma \"PRAGMA journal_mode=DELETE\": ", 0), 0u)
      << missingFolder.error().message;

  std::string textFile = dir.file("notes.db");
  std::ofstream(textFile) << "these are not the books you are looking for, not at all\n";
  auto notABook = Open(textFile);
  ASSERT_FALSE(notABook.has_value());
  EXPECT_NE(notABook.error().message.find("file is not a database"), std::string::npos)
      << notABook.error().message;
  // Rereading the first line shows that the failed Open left the text file's contents as they
  // were.
  std::ifstream in(textFile);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "these are not the books you are looking for, not at all");
}

TEST(Open, RebuildsAnImportsTableThatPredatesPayouts) {
  testutil::TempDir dir;
  std::string path = dir.file("old.db");
  {
    // This imports table allows three formats, so Open must rebuild it, keeping ids 7 and 9, and
    // drop the stray imports_new planted here.
    auto old = Database::create(path);
    ASSERT_TRUE(execOn(*old, R"sql(
      CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL UNIQUE,
        name TEXT NOT NULL, account_type TEXT NOT NULL, parent_id INTEGER, placeholder INTEGER
        NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL DEFAULT
        (datetime('now')), updated_at TEXT NOT NULL DEFAULT (datetime('now')));
      INSERT INTO accounts (code, name, account_type) VALUES ('1010', 'Checking', 'asset');
      CREATE TABLE imports (id INTEGER PRIMARY KEY AUTOINCREMENT, filename TEXT NOT NULL,
        account_id INTEGER NOT NULL REFERENCES accounts(id), format TEXT NOT NULL CHECK (format
        IN ('chase_checking', 'chase_credit', 'generic')), row_count INTEGER NOT NULL DEFAULT 0,
        imported_at TEXT NOT NULL DEFAULT (datetime('now')));
      INSERT INTO imports (id, filename, account_id, format, row_count) VALUES (7, 'a.csv', 1, 'generic', 3);
      INSERT INTO imports (id, filename, account_id, format, row_count) VALUES (9, 'b.csv', 1, 'chase_credit', 4);
      CREATE TABLE imports_new (junk TEXT);
    )sql"));
    old->close();
  }
  auto db = Open(path);
  ASSERT_TRUE(db.has_value()) << db.error().message;
  EXPECT_EQ(
      testutil::queryColumn(**db,
                            "SELECT id || ':' || filename || ':' || format || ':' || row_count "
                            "FROM imports ORDER BY id"),
      (std::vector<std::string>{"7:a.csv:generic:3", "9:b.csv:chase_credit:4"}));
  EXPECT_TRUE(execOn(**db,
                     "INSERT INTO imports (filename, account_id, format) "
                     "VALUES ('p.csv', 1, 'stripe_payout')"));
  // The new import takes id 10, one past the kept 9, so ids carry on across the rebuild instead of
  // starting again.
  EXPECT_EQ(testutil::queryColumn(**db, "SELECT MAX(id) FROM imports"),
            std::vector<std::string>{"10"});
  // No imports_new is left behind, neither the planted one nor the one the rebuild creates.
  EXPECT_TRUE(testutil::queryColumn(**db, "SELECT name FROM sqlite_master WHERE name='imports_new'")
                  .empty());
}

// A rebuild that fails partway (here on a row the current table refuses) leaves the old table
// exactly as it was, with nothing of the new one behind.
TEST(Open, AFailedImportsRebuildChangesNothing) {
  testutil::TempDir dir;
  std::string path = dir.file("odd.db");
  {
    auto old = Database::create(path);
    // This table has no CHECK at all, so its CREATE text lacks stripe_payout and the upgrade
    // rebuilds it; the copy then fails on the qif row.
    ASSERT_TRUE(execOn(*old, R"sql(
      CREATE TABLE imports (id INTEGER PRIMARY KEY AUTOINCREMENT, filename TEXT NOT NULL,
        account_id INTEGER NOT NULL, format TEXT NOT NULL, row_count INTEGER NOT NULL DEFAULT 0,
        imported_at TEXT NOT NULL DEFAULT (datetime('now')));
      INSERT INTO imports (id, filename, account_id, format) VALUES (4, 'a.csv', 1, 'generic');
      INSERT INTO imports (id, filename, account_id, format) VALUES (5, 'b.qif', 1, 'qif');
    )sql"));
    old->close();
  }
  auto db = Open(path);
  ASSERT_FALSE(db.has_value());
  EXPECT_EQ(db.error().message.rfind("migrate imports format: CHECK constraint failed", 0), 0u)
      << db.error().message;

  // Reopened with Database::create rather than Open, so no upgrade runs while the file is
  // inspected: only imports and its sequence table exist, with both rows unchanged.
  auto book = Database::create(path);
  EXPECT_EQ(testutil::queryColumn(*book, "SELECT name FROM sqlite_master ORDER BY name"),
            (std::vector<std::string>{"imports", "sqlite_sequence"}));
  EXPECT_EQ(testutil::queryColumn(*book, "SELECT id || ':' || format FROM imports ORDER BY id"),
            (std::vector<std::string>{"4:generic", "5:qif"}));
  book->close();
}

TEST(Open, AddsTheVendorKeyToOldRuleTablesOnce) {
  testutil::TempDir dir;
  std::string path = dir.file("old.db");
  {
    auto old = Database::create(path);
    ASSERT_TRUE(execOn(*old, R"sql(
      CREATE TABLE categorize_rules (id INTEGER PRIMARY KEY AUTOINCREMENT, normalized_memo TEXT
        NOT NULL UNIQUE, rule_type TEXT NOT NULL DEFAULT 'single', account_id INTEGER, splits TEXT,
        hit_count INTEGER NOT NULL DEFAULT 0, last_matched_at TEXT, created_at TEXT NOT NULL
        DEFAULT (datetime('now')), updated_at TEXT NOT NULL DEFAULT (datetime('now')));
      INSERT INTO categorize_rules (normalized_memo) VALUES ('COFFEE SHOP');
    )sql"));
    old->close();
  }
  // Two openings check that the step runs once: the second finds the column and adds nothing. The
  // old row holds the column's empty default, and the index exists after each opening.
  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open);
    auto db = Open(path);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_EQ(testutil::queryColumn(
                  **db, "SELECT normalized_memo || '|' || vendor_key FROM categorize_rules"),
              std::vector<std::string>{"COFFEE SHOP|"});
    EXPECT_EQ(testutil::queryColumn(**db,
                                    "SELECT COUNT(*) FROM pragma_table_info('categorize_rules') "
                                    "WHERE name='vendor_key'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(
        testutil::queryColumn(
            **db, "SELECT name FROM sqlite_master WHERE name='idx_categorize_rules_vendor_key'"),
        std::vector<std::string>{"idx_categorize_rules_vendor_key"});
    (*db)->close();
  }
}

// Card imports made while card amounts were negated are marked on the first opening since;
// imports made later are never marked, and a book without any marks none.
TEST(Open, MarksCardImportsMadeWithTheOldSignOnce) {
  testutil::TempDir dir;
  const std::string path = dir.file("cards.db");
  const std::string kMark =
      "SELECT value FROM settings WHERE key = 'chase_credit_old_sign_through_import'";
  // Opens the book, reads the mark as it stands right after Open, then runs `sql` and closes. Each
  // call therefore returns the mark this opening left, before that sql's own changes.
  auto reopen = [&](const std::string& sql) {
    auto db = Open(path);
    EXPECT_TRUE(db.has_value()) << db.error().message;
    if (!db) return std::vector<std::string>{};
    auto mark = testutil::queryColumn(**db, kMark);
    if (!sql.empty()) {
      EXPECT_TRUE(execOn(**db, sql));
    }
    (*db)->close();
    return mark;
  };
  // Takes the first account, so an account must already exist; the first reopen inserts one in the
  // same batch.
  const std::string kCardImport =
      "INSERT INTO imports (filename, account_id, format) "
      "VALUES ('card.csv', (SELECT id FROM accounts LIMIT 1), 'chase_credit');";
  const std::string kOtherImport =
      "INSERT INTO imports (filename, account_id, format) "
      "VALUES ('bank.csv', (SELECT id FROM accounts LIMIT 1), 'chase_checking');";

  // A new book has no old card imports; what it imports later (import 1) is never marked.
  EXPECT_EQ(reopen("INSERT INTO accounts (code, name, account_type) "
                   "VALUES ('2100', 'Card', 'liability');" +
                   kCardImport),
            std::vector<std::string>{""});
  // A second opening keeps the empty mark: INSERT OR IGNORE never replaces an existing key, so
  // import 1 stays unmarked.
  EXPECT_EQ(reopen(""), std::vector<std::string>{""});

  // As a book written before the mark existed, with card imports 1 and 2: both are old.
  EXPECT_EQ(reopen("DELETE FROM settings;" + kCardImport + kOtherImport),
            std::vector<std::string>{""});
  // With settings deleted, this opening marks again. The card imports are 1 and 2, and the
  // chase_checking import 3 is not counted, so MAX(id) gives 2. Card import 4 is added only after
  // the mark is read.
  EXPECT_EQ(reopen(kCardImport), std::vector<std::string>{"2"});
  // Import 4, made after the mark, leaves it at 2.
  EXPECT_EQ(reopen(""), std::vector<std::string>{"2"});
}

// close marks the pool closed but leaves borrowed connections alone. `held` still runs statements
// and is finalised only when it is destroyed at the end of the test.
TEST(Database, BorrowingFromAClosedBookFails) {
  testutil::TempDir dir;
  auto db = Open(dir.file("book.db"));
  ASSERT_TRUE(db.has_value());
  auto held = (*db)->acquire();
  ASSERT_TRUE(held.has_value());
  (*db)->close();
  auto later = (*db)->acquire();
  ASSERT_FALSE(later.has_value());
  EXPECT_EQ(later.error().message, "sql: database is closed");
  // The connection borrowed before the close still works until it is returned.
  EXPECT_TRUE((*held)->exec("SELECT 1"));
}

TEST(Database, ClosingGathersPlannerStatistics) {
  testutil::TempDir dir;
  const std::string path = dir.file("book.db");
  {
    auto db = Open(path);
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(execOn(**db,
                       "INSERT INTO accounts (code, name, account_type) VALUES "
                       "('1', 'Cash', 'asset'), ('2', 'Sales', 'income')"));
    ASSERT_TRUE(execOn(**db, "SELECT COUNT(*) FROM accounts WHERE account_type = 'asset'"));
    (*db)->close();
  }
  auto reopened = Database::create(path);
  EXPECT_EQ(testutil::queryColumn(*reopened, "SELECT DISTINCT tbl FROM sqlite_stat1"),
            std::vector<std::string>{"accounts"});
  reopened->close();
}

TEST(Connection, CommitCounterFollowsEveryCommitOfAnyConnection) {
  testutil::TempDir dir;
  const std::string path = dir.file("book.db");
  auto db = Open(path);
  ASSERT_TRUE(db.has_value());
  auto reader = (*db)->acquire();
  ASSERT_TRUE(reader.has_value());
  // Wraps a SELECT in BEGIN and COMMIT so the counter is read inside an open read transaction;
  // value_or turns a failed read into no value, after the EXPECT has reported it.
  auto counterNow = [&]() -> std::optional<uint32_t> {
    EXPECT_TRUE((*reader)->exec("BEGIN; SELECT COUNT(*) FROM accounts"));
    auto counter = (*reader)->commitCounter();
    EXPECT_TRUE((*reader)->exec("COMMIT"));
    EXPECT_TRUE(counter.has_value()) << counter.error().message;
    return counter.value_or(std::nullopt);
  };
  const auto first = counterNow();
  ASSERT_TRUE(first.has_value());
  // Two reads with no write in between leave the counter equal.
  EXPECT_EQ(counterNow(), first) << "reads commit nothing";

  // Another program's connection, outside the pool.
  auto other = Connection::open(path, false);
  ASSERT_TRUE(other.has_value());
  // A write through a connection outside the pool still changes what the reader sees, so the
  // counter follows commits made by any connection to the file.
  ASSERT_TRUE((*other)->exec("INSERT INTO settings (key, value) VALUES ('k', 'v')"));
  const auto second = counterNow();
  EXPECT_NE(second, first);
  ASSERT_TRUE((*reader)->exec("UPDATE settings SET value = 'w'"));
  EXPECT_NE(counterNow(), second) << "this connection's own commit";

  // WAL mode keeps no counter in the header.
  ASSERT_TRUE((*other)->exec("PRAGMA journal_mode=WAL"));
  // After the switch to WAL, the counter reads as no value rather than as an error.
  EXPECT_EQ(counterNow(), std::nullopt);
  (*db)->close();
}

}  // namespace
}  // namespace tallyfox::db
