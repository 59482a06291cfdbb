/*
 * Runs query.h's helpers against a real book file in a temporary directory. The tests check that
 * transactions commit or roll back, that arguments bind in order, that lookups report no row and
 * errors distinctly, and that a closed book fails before the callback runs. Each QueryTest gets a
 * fresh database with a notes table, created in SetUp and closed in TearDown.
 */
#include "store/query.h"

#include <gtest/gtest.h>

#include "testutil/temp_dir.h"

namespace tallyfox::store {
namespace {

// A book file with one small table, `notes(id, body)`, and nothing else.
class QueryTest : public ::testing::Test {
 protected:
  // ASSERT, so no test body runs against a missing table.
  void SetUp() override {
    ASSERT_TRUE(withConnection(*db_, [](db::Connection& conn) {
                  return conn.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
                }).has_value());
  }
  void TearDown() override { db_->close(); }

  // COALESCE shows a NULL body as the text "NULL", so a bound empty optional is visible in the
  // result.
  std::vector<std::string> bodies() {
    auto read = withConnection(*db_, [](db::Connection& conn) {
      return selectAll(conn, "SELECT COALESCE(body, 'NULL') FROM notes ORDER BY id", firstText);
    });
    EXPECT_TRUE(read.has_value()) << read.error().message;
    return read.value_or(std::vector<std::string>{});
  }

  testutil::TempDir dir_;
  // Declared after dir_, so the directory exists before the book file is created inside it.
  std::shared_ptr<db::Database> db_ = db::Database::create(dir_.file("query.db"));
};

// The first insert into the empty table gets id 1. The refused transaction's insert is rolled
// back, so only "kept" remains.
TEST_F(QueryTest, TransactionsCommitOnSuccessAndRollBackOnFailure) {
  auto added = withTransaction(*db_, [](db::Connection& conn) {
    return insert(conn, "INSERT INTO notes (body) VALUES (?)", "kept");
  });
  ASSERT_TRUE(added.has_value()) << added.error().message;
  EXPECT_EQ(*added, 1);

  auto refused = withTransaction(*db_, [](db::Connection& conn) -> Status {
    if (auto written = execute(conn, "INSERT INTO notes (body) VALUES (?)", "undone"); !written)
      return written;
    return fail("refused after writing");
  });
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "refused after writing");
  EXPECT_EQ(bodies(), std::vector<std::string>{"kept"});
}

// The empty optional binds NULL. The filter's two parameters bind after "b", so per the expected
// rows only the "a" row becomes "b".
TEST_F(QueryTest, BindsValuesOptionalsAndSqlPartsInOrder) {
  auto written = withConnection(*db_, [](db::Connection& conn) -> Status {
    for (const std::optional<std::string>& body :
         {std::optional<std::string>("a"), std::optional<std::string>()}) {
      if (auto done = execute(conn, "INSERT INTO notes (body) VALUES (?)", body); !done)
        return done;
    }
    SqlParts filter;
    filter.add("id >= ?", {int64_t{1}});
    filter.add("body = ?", {std::string("a")});
    return changeOrFail(conn, "UPDATE notes SET body = ? WHERE " + filter.joined(" AND "),
                        "nothing changed", "b", filter);
  });
  ASSERT_TRUE(written.has_value()) << written.error().message;
  EXPECT_EQ(bodies(), (std::vector<std::string>{"b", "NULL"}));
}

// A connection is borrowed once and used for all statements. A missing id gives nullopt rather
// than an error.
TEST_F(QueryTest, LookupsAndTheirFailures) {
  auto borrowed = db_->acquire();
  ASSERT_TRUE(borrowed.has_value()) << borrowed.error().message;
  db::Connection& conn = **borrowed;
  ASSERT_TRUE(execute(conn, "INSERT INTO notes (body) VALUES ('x'), ('y')").has_value());

  auto none = selectOne(conn, "SELECT body FROM notes WHERE id = ?", firstText, 99);
  ASSERT_TRUE(none.has_value()) << none.error().message;
  EXPECT_EQ(*none, std::nullopt);
  auto first = selectOne(conn, "SELECT id, body FROM notes ORDER BY id", int64AndText);
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_EQ(*first, (std::pair<int64_t, std::string>(1, "x")));

  auto missing = changeOrFail(conn, "DELETE FROM notes WHERE id = ?", "note 99 not found", 99);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "note 99 not found");
  // A prepare error is returned with the database's message as it is.
  auto broken = selectAll(conn, "SELECT missing_column FROM notes", firstText);
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().message, "no such column: missing_column");

  // A reader that fails stops the read at its first error.
  int calls = 0;
  // The reader fails on the first row, and one call proves that collect stops there.
  auto stopped = selectAll(conn, "SELECT body FROM notes ORDER BY id",
                           [&](const db::Statement& row) -> Result<std::string> {
                             ++calls;
                             return fail("cannot read " + row.text(0));
                           });
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().message, "cannot read x");
  EXPECT_EQ(calls, 1);
}

// The borrow fails on the closed book, so the callback never runs and the borrow's error is the
// result.
TEST(QueryClosedBook, BorrowingFailsWithTheBooksError) {
  testutil::TempDir dir;
  auto db = db::Database::create(dir.file("closed.db"));
  db->close();
  int calls = 0;
  auto result = withConnection(*db, [&](db::Connection&) -> Result<int> { return ++calls; });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "sql: database is closed");
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tallyfox::store
