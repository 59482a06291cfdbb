/*
 * Tests the seeding functions on real book files in a temporary directory. Each test opens a book
 * with db::Open, runs SeedAccounts, CopyAccountsFrom or EnsureUncategorizedAccount, and reads the
 * accounts back as text rows through testutil::queryColumn. The chart query flattens each account
 * with its parent's code, so a whole chart compares as plain strings. The copy or seed always runs
 * before EnsureUncategorizedAccount, so an added uncategorized account takes the last id.
 */
#include "seed/chart_of_accounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/open.h"
#include "testutil/db.h"
#include "testutil/temp_dir.h"

namespace tallyfox::seed {
namespace {

// Opens or creates the book at `path`; a failed open is reported with its error message.
std::shared_ptr<db::Database> openBook(const std::string& path) {
  auto db = db::Open(path);
  EXPECT_TRUE(db.has_value()) << db.error().message;
  return *db;
}

// One row per account in id order: id, code, type, placeholder flag, active flag, then the
// parent's code, or '-' when there is none (the LEFT JOIN keeps parentless accounts). For example,
// "2 1010 asset 0 1 1000" is id 2, code 1010, postable, active, under account 1000.
constexpr const char* kChartWithParents =
    "SELECT a.id || ' ' || a.code || ' ' || a.account_type || ' ' || a.placeholder || ' ' || "
    "a.active || ' ' || COALESCE(p.code, '-') FROM accounts a "
    "LEFT JOIN accounts p ON p.id = a.parent_id ORDER BY a.id";

TEST(SeedAccounts, NewBookGetsTheDefaultChartInOrder) {
  testutil::TempDir dir;
  auto db = openBook(dir.file("book.db"));
  ASSERT_TRUE(SeedAccounts(*db));
  ASSERT_TRUE(EnsureUncategorizedAccount(*db));
  auto chart = testutil::queryColumn(*db, kChartWithParents);
  // Ids follow seeding order, so a row's index is its id minus one.
  ASSERT_EQ(chart.size(), 77u);
  struct Case {
    size_t index;
    const char* row;
  };
  // Placeholders (flag 1) such as 1000 and 1500 head groups, and their children name them by code.
  // Codes need not follow ids: 6951 (id 68) comes before 6950 (id 70).
  const Case kCases[] = {
      {0, "1 1000 asset 1 1 -"},      {1, "2 1010 asset 0 1 1000"},
      {3, "4 1030 asset 0 1 1000"},   {8, "9 1500 asset 1 1 -"},
      {13, "14 1550 asset 0 1 1500"}, {48, "49 6310 expense 0 1 6300"},
      {54, "55 6550 expense 1 1 -"},  {57, "58 6580 expense 0 1 6550"},
      {67, "68 6951 expense 0 1 -"},  {69, "70 6950 expense 0 1 -"},
      {76, "77 9000 expense 0 1 -"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(chart[c.index], c.row);
  }
  // Only 13 accounts have a parent; the rest are top level.
  EXPECT_EQ(testutil::queryColumn(*db, "SELECT COUNT(*) FROM accounts WHERE parent_id IS NOT NULL"),
            std::vector<std::string>{"13"});

  // A second seed on a book with accounts changes nothing.
  ASSERT_TRUE(SeedAccounts(*db));
  // Still 77 rows: the second seed saw a non-empty table.
  EXPECT_EQ(testutil::queryColumn(*db, "SELECT COUNT(*) FROM accounts"),
            std::vector<std::string>{"77"});
}

// The source gets explicit ids 10 to 13. Account 12 is then deleted with foreign keys off, which
// leaves 500 pointing at a missing parent. The copy numbers accounts from 1, links 110 to 100 by
// code, drops 500's dangling parent ('-') and keeps 110 inactive.
TEST(CopyAccountsFrom, CopiesTheChartAndRepointsParentsByCode) {
  testutil::TempDir dir;
  std::string source = dir.file("source.db");
  {
    auto src = openBook(source);
    auto conn = src->acquire();
    // The enclosing block releases the source connection before the copy opens the file.
    ASSERT_TRUE((*conn)->exec(R"sql(
      INSERT INTO accounts (id, code, name, account_type, placeholder) VALUES (10, '100', 'Bank', 'asset', 1);
      INSERT INTO accounts (id, code, name, account_type, parent_id, active) VALUES (11, '110', 'Till', 'asset', 10, 0);
      INSERT INTO accounts (id, code, name, account_type) VALUES (12, '120', 'Gone', 'asset');
      INSERT INTO accounts (id, code, name, account_type, parent_id) VALUES (13, '500', 'Orphan', 'expense', 12);
      PRAGMA foreign_keys=OFF; DELETE FROM accounts WHERE id = 12; PRAGMA foreign_keys=ON;
    )sql"));
  }
  auto db = openBook(dir.file("copy.db"));
  ASSERT_TRUE(CopyAccountsFrom(*db, source));
  // Adds nothing, because the copy already filled the table.
  ASSERT_TRUE(SeedAccounts(*db));
  ASSERT_TRUE(EnsureUncategorizedAccount(*db));
  EXPECT_EQ(testutil::queryColumn(*db, kChartWithParents),
            (std::vector<std::string>{"1 100 asset 1 1 -", "2 110 asset 0 0 100",
                                      "3 500 expense 0 1 -", "4 9000 expense 0 1 -"}));
}

// Checks a missing path and a database without an accounts table. Each must fail with its own
// message prefix.
TEST(CopyAccountsFrom, RefusesWhatIsNotABookAndCreatesNoFile) {
  testutil::TempDir dir;
  auto db = openBook(dir.file("copy.db"));
  std::string missing = dir.file("typo.db");
  auto copied = CopyAccountsFrom(*db, missing);
  ASSERT_FALSE(copied.has_value());
  // rfind(prefix, 0) == 0 holds only when the message starts with the prefix.
  EXPECT_EQ(copied.error().message.rfind("open source database: ", 0), 0u)
      << copied.error().message;
  EXPECT_FALSE(std::filesystem::exists(missing));

  std::string empty = dir.file("empty.db");
  { db::Database::create(empty)->acquire().value()->exec("CREATE TABLE t (x)").value(); }
  auto noAccounts = CopyAccountsFrom(*db, empty);
  ASSERT_FALSE(noAccounts.has_value());
  EXPECT_EQ(noAccounts.error().message.rfind("read source accounts: ", 0), 0u)
      << noAccounts.error().message;
  // Neither failed copy wrote anything to the target.
  EXPECT_EQ(testutil::queryColumn(*db, "SELECT COUNT(*) FROM accounts"),
            std::vector<std::string>{"0"});
}

// Only the code identifies the account: an existing 9000 keeps its own name and its asset type.
TEST(EnsureUncategorizedAccount, KeepsARenamedAccount) {
  testutil::TempDir dir;
  auto db = openBook(dir.file("book.db"));
  ASSERT_TRUE((*db->acquire())
                  ->exec("INSERT INTO accounts (code, name, account_type) VALUES ('9000', 'To "
                         "sort', 'asset')"));
  ASSERT_TRUE(EnsureUncategorizedAccount(*db));
  EXPECT_EQ(testutil::queryColumn(*db, "SELECT name || ' ' || account_type FROM accounts"),
            std::vector<std::string>{"To sort asset"});
}

}  // namespace
}  // namespace tallyfox::seed
