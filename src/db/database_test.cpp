#include "db/database.h"

#include <gtest/gtest.h>

#include "db/busy.h"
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

// A write that waited out the busy wait behind another writer says so, through every layer
// of context added to it, and leaves a note for the layer that answers the request.
TEST(Database, MarksAFailureBehindAnotherWriterAsBusy) {
  testutil::TempDir dir;
  auto db = Database::create(dir.file("book.db"));
  auto holder = db->acquire();
  auto waiter = db->acquire();
  ASSERT_TRUE(holder && waiter);
  ASSERT_TRUE((*holder)->exec("BEGIN IMMEDIATE"));
  ASSERT_TRUE((*waiter)->exec("PRAGMA busy_timeout=10"));
  (void)takeBusyNote();

  auto blocked = (*waiter)->exec("BEGIN IMMEDIATE");
  ASSERT_FALSE(blocked.has_value());
  EXPECT_TRUE(blocked.error().busy);
  EXPECT_TRUE(wrap("uncategorized account 9000 not found", blocked.error()).busy);
  EXPECT_TRUE(takeBusyNote());
  EXPECT_FALSE(takeBusyNote()) << "the note is taken once";

  auto bad = (*holder)->exec("SELECT * FROM no_such_table");
  ASSERT_FALSE(bad.has_value());
  EXPECT_FALSE(bad.error().busy);
  EXPECT_FALSE(takeBusyNote());
  ASSERT_TRUE((*holder)->exec("ROLLBACK"));
}

}  // namespace
}  // namespace tallyfox::db
