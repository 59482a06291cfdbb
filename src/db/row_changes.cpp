#include "db/row_changes.h"

#include <sqlite3.h>

#include <cstring>

namespace tallyfox::db {
namespace {

void onRowChanging(void* recorder, sqlite3*, int op, const char* database, const char* table,
                   sqlite3_int64 oldRowid, sqlite3_int64 newRowid) {
  static_cast<ChangeRecorder*>(recorder)->rowChanging(op, database, table, oldRowid, newRowid);
}

int onCommit(void* recorder) {
  static_cast<ChangeRecorder*>(recorder)->commitStarting();
  return 0;
}

void onRollback(void* recorder) { static_cast<ChangeRecorder*>(recorder)->rolledBack(); }

}  // namespace

void ChangeFeed::add(std::shared_ptr<ChangeObserver> observer) {
  auto tables = observer->watchedTables();
  std::lock_guard lock(mu_);
  subscribers_.push_back({std::move(observer), std::move(tables)});
  size_.store(subscribers_.size(), std::memory_order_release);
}

std::vector<ChangeFeed::Subscriber> ChangeFeed::since(size_t from) const {
  std::lock_guard lock(mu_);
  if (from >= subscribers_.size()) return {};
  return {subscribers_.begin() + static_cast<std::ptrdiff_t>(from), subscribers_.end()};
}

ChangeRecorder::ChangeRecorder(sqlite3* handle, std::shared_ptr<ChangeFeed> feed)
    : handle_(handle), feed_(std::move(feed)) {
  sqlite3_preupdate_hook(handle_, onRowChanging, this);
  sqlite3_commit_hook(handle_, onCommit, this);
  sqlite3_rollback_hook(handle_, onRollback, this);
}

// Runs after the connection closed: the handle is gone.
ChangeRecorder::~ChangeRecorder() { rolledBack(); }

// Observers added while a transaction has already changed rows missed some of its changes.
void ChangeRecorder::catchUpWithFeed() {
  if (feed_->size() == subscriptions_.size()) return;
  for (auto& subscriber : feed_->since(subscriptions_.size()))
    subscriptions_.push_back({std::move(subscriber), {}, !changed_});
}

void ChangeRecorder::rowChanging(int op, const char* database, const char* table, int64_t oldRowid,
                                 int64_t newRowid) {
  // Temporary tables are not the book.
  if (std::strcmp(database, "main") != 0) return;
  // One exec may run several transactions: the one before this change has finished.
  settle();
  catchUpWithFeed();
  changed_ = true;
  for (auto& subscription : subscriptions_) {
    const auto& tables = subscription.subscriber.tables;
    for (uint32_t index = 0; index < tables.size(); ++index) {
      if (tables[index].name != table) continue;
      if (!subscription.complete) break;
      if (subscription.changes.size() == kMaxHeldChanges) {
        subscription.complete = false;
        subscription.changes = {};
        break;
      }
      RowChange change{.table = index};
      const auto column = tables[index].column;
      if (op != SQLITE_INSERT) {
        change.oldRowid = oldRowid;
        if (column) change.oldValue = columnValue(true, *column);
      }
      if (op != SQLITE_DELETE) {
        change.newRowid = newRowid;
        if (column) change.newValue = columnValue(false, *column);
      }
      subscription.changes.push_back(change);
      break;
    }
  }
}

std::optional<int64_t> ChangeRecorder::columnValue(bool before, int column) const {
  if (column < 0 || column >= sqlite3_preupdate_count(handle_)) return std::nullopt;
  sqlite3_value* value = nullptr;
  const int rc = before ? sqlite3_preupdate_old(handle_, column, &value)
                        : sqlite3_preupdate_new(handle_, column, &value);
  if (rc != SQLITE_OK || value == nullptr || sqlite3_value_type(value) != SQLITE_INTEGER)
    return std::nullopt;
  return sqlite3_value_int64(value);
}

// SQLite calls the commit hook once the write lock is held, so a commit that waited too long for
// the book is never heard of; one that still fails after it is rolled back or tried again, and
// the observers hear of the transaction once.
void ChangeRecorder::commitStarting() {
  catchUpWithFeed();
  if (!changed_ || told_ > 0) return;
  told_ = subscriptions_.size();
  for (size_t i = 0; i < told_; ++i) subscriptions_[i].subscriber.observer->committing();
}

void ChangeRecorder::rolledBack() {
  for (size_t i = 0; i < told_; ++i) subscriptions_[i].subscriber.observer->abandoned();
  reset();
}

// The commit hook runs before the commit; the transaction has committed once the connection is
// back in autocommit mode without a rollback in between (a rollback resets the record first).
// A commit that failed waiting for the book leaves the transaction open, so nothing is told.
void ChangeRecorder::settle() {
  if (told_ == 0 || sqlite3_get_autocommit(handle_) == 0) return;
  for (size_t i = 0; i < told_; ++i) {
    auto& subscription = subscriptions_[i];
    subscription.subscriber.observer->committed(subscription.changes, subscription.complete);
  }
  reset();
}

void ChangeRecorder::reset() {
  for (auto& subscription : subscriptions_) {
    subscription.changes.clear();
    subscription.complete = true;
  }
  changed_ = false;
  told_ = 0;
}

}  // namespace tallyfox::db
