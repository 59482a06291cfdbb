#include "db/database.h"

#include <gtest/gtest.h>

#include "testutil/temp_dir.h"

namespace tallyfox::db {
namespace {

// A connection given back inside a transaction (its ROLLBACK failed) would hand the next
// borrower someone else's half-done change; the pool closes it instead.
TEST(Database, NeverLendsAConnectionLeftInsideATransaction) {
  testutil::TempDir dir;
  auto db = Database::create(dir.file("book.db"));
  {
    auto conn = db->acquire();
    ASSERT_TRUE(conn.has_value());
    ASSERT_TRUE((*conn)->exec("CREATE TABLE t (x INTEGER)"));
    ASSERT_TRUE((*conn)->exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE((*conn)->exec("INSERT INTO t VALUES (1)"));
  }
  auto next = db->acquire();
  ASSERT_TRUE(next.has_value());
  EXPECT_TRUE((*next)->exec("BEGIN IMMEDIATE")) << "the lent connection was inside a transaction";
  EXPECT_TRUE((*next)->exec("ROLLBACK"));
  auto rows = (*next)->prepare("SELECT count(*) FROM t");
  ASSERT_TRUE(rows.has_value());
  ASSERT_TRUE(rows->step().value_or(false));
  EXPECT_EQ(rows->int64(0), 0) << "the abandoned change was kept";
}

}  // namespace
}  // namespace tallyfox::db
