#include "db/row_changes.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "db/database.h"
#include "testutil/temp_dir.h"

namespace tallyfox::db {
namespace {

std::string text(std::optional<int64_t> value) { return value ? std::to_string(*value) : "-"; }

// Writes down what it is told, one line per call.
class Recorder final : public ChangeObserver {
 public:
  std::vector<WatchedTable> watchedTables() const override {
    return {{"parent", std::nullopt}, {"child", 1}};
  }
  void committing() override { note("committing"); }
  void abandoned() override { note("abandoned"); }
  void committed(std::span<const RowChange> changes, bool complete) override {
    std::string line = complete ? "committed" : "committed incomplete";
    for (const auto& change : changes) {
      line += fmt::format(" {}:{}>{}:{}>{}", change.table, text(change.oldRowid),
                          text(change.newRowid), text(change.oldValue), text(change.newValue));
    }
    note(line);
  }
  std::vector<std::string> told() {
    std::lock_guard lock(mu_);
    return std::exchange(told_, {});
  }

 private:
  void note(std::string line) {
    std::lock_guard lock(mu_);
    told_.push_back(std::move(line));
  }
  std::mutex mu_;
  std::vector<std::string> told_;
};

class RowChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_->observeChanges(recorder_);
    run("CREATE TABLE parent (id INTEGER PRIMARY KEY);"
        "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER, note TEXT);"
        "CREATE TABLE other (x INTEGER)");
    recorder_->told();
  }
  void TearDown() override { db_->close(); }

  void run(const std::string& sql) {
    auto conn = db_->acquire();
    ASSERT_TRUE(conn.has_value()) << conn.error().message;
    ASSERT_TRUE((*conn)->exec(sql)) << sql;
  }

  testutil::TempDir dir_;
  std::shared_ptr<Database> db_ = Database::create(dir_.file("book.db"));
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

// Each change is told once its transaction commits, with the row ids and the watched column's
// values before and after; changes that never reach the book's file are not told.
TEST_F(RowChangesTest, TellsEachCommittedTransactionsChanges) {
  struct Case {
    const char* name;
    const char* sql;
    std::vector<std::string> told;
  };
  const Case kCases[] = {
      {"inserts, one statement at a time",
       "INSERT INTO parent VALUES (1); INSERT INTO child VALUES (7, 1, 'a')",
       {"committing", "committed 0:->1:->-", "committing", "committed 1:->7:->1"}},
      {"one transaction of an update and a delete",
       "BEGIN; UPDATE child SET parent_id = 2, id = 8 WHERE id = 7; DELETE FROM parent; COMMIT",
       {"committing", "committed 1:7>8:1>2 0:1>-:->-"}},
      {"a value that is no integer",
       "INSERT INTO child VALUES (9, 'x', 'b')",
       {"committing", "committed 1:->9:->-"}},
      {"a table nobody watches still commits rows",
       "INSERT INTO other VALUES (1)",
       {"committing", "committed"}},
      {"a delete of every row",
       "DELETE FROM child",
       {"committing", "committed 1:8>-:2>- 1:9>-:->-"}},
      {"rolled back", "BEGIN; INSERT INTO parent VALUES (5); ROLLBACK", {}},
      {"a transaction that changes no row", "BEGIN IMMEDIATE; COMMIT", {}},
      {"a temporary table", "CREATE TEMP TABLE scratch (x); INSERT INTO scratch VALUES (1)", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    run(c.sql);
    EXPECT_EQ(recorder_->told(), c.told);
  }
}

// A commit that cannot get the book fails before it starts, and is tried again or rolled back:
// the observer hears of it only when it goes ahead, once. A connection closed inside such a
// transaction commits nothing, and nothing is told.
TEST_F(RowChangesTest, ACommitThatWaitedTooLongIsToldOnlyWhenItGoesAhead) {
  struct Case {
    const char* name;
    const char* end;
    std::vector<std::string> told;
  };
  const Case kCases[] = {
      {"committed on a retry", "COMMIT", {"committing", "committed 0:->10:->-"}},
      {"rolled back", "ROLLBACK", {}},
      {"closed", nullptr, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    {
      auto writer = db_->acquire();
      auto reader = db_->acquire();
      ASSERT_TRUE(writer && reader);
      ASSERT_TRUE((*writer)->exec("PRAGMA busy_timeout=10"));
      ASSERT_TRUE((*writer)->exec("BEGIN IMMEDIATE; INSERT INTO parent VALUES (10)"));
      ASSERT_TRUE((*reader)->exec("BEGIN; SELECT * FROM parent"));
      EXPECT_FALSE((*writer)->exec("COMMIT")) << "the reader holds the book";
      EXPECT_EQ(recorder_->told(), std::vector<std::string>{});
      ASSERT_TRUE((*reader)->exec("COMMIT"));
      // Given back inside its transaction, a connection is closed rather than lent again.
      if (c.end != nullptr) {
        ASSERT_TRUE((*writer)->exec(c.end));
        ASSERT_TRUE((*writer)->exec("PRAGMA busy_timeout=5000"));
      }
    }
    EXPECT_EQ(recorder_->told(), c.told);
    run("DELETE FROM parent");
    recorder_->told();
  }
}

// An observer that comes in while a transaction is changing rows hears that it missed some.
TEST_F(RowChangesTest, AnObserverAddedMidTransactionHearsItIncomplete) {
  auto late = std::make_shared<Recorder>();
  {
    auto conn = db_->acquire();
    ASSERT_TRUE(conn);
    ASSERT_TRUE((*conn)->exec("BEGIN; INSERT INTO parent VALUES (1)"));
    db_->observeChanges(late);
    ASSERT_TRUE((*conn)->exec("INSERT INTO parent VALUES (2); COMMIT"));
    ASSERT_TRUE((*conn)->exec("INSERT INTO parent VALUES (3)"));
  }
  EXPECT_EQ(recorder_->told(),
            (std::vector<std::string>{"committing", "committed 0:->1:->- 0:->2:->-", "committing",
                                      "committed 0:->3:->-"}));
  EXPECT_EQ(late->told(), (std::vector<std::string>{"committing", "committed incomplete",
                                                    "committing", "committed 0:->3:->-"}));
}

}  // namespace
}  // namespace tallyfox::db
