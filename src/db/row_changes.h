// Row changes this program's connections commit to a book, told to the layers that keep data
// derived from it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sqlite3;

namespace tallyfox::db {

// A table whose row changes an observer is told of, with the column (counted from 0 in the
// table's declared order) whose integer value before and after each change it needs; nullopt
// for none.
struct WatchedTable {
  std::string name;
  std::optional<int> column;
};

// One row change in a watched table: the table's place in the observer's list, and the row's
// id and watched value before the change (absent for an insert) and after it (absent for a
// delete). A value that is not an integer is absent too.
struct RowChange {
  uint32_t table = 0;
  std::optional<int64_t> oldRowid;
  std::optional<int64_t> newRowid;
  std::optional<int64_t> oldValue;
  std::optional<int64_t> newValue;
};

// Learns of the transactions that changed rows of the book's main database on the connections
// of one Database. Called on the thread of the connection that commits, possibly from several
// at once: implementations are thread-safe and quick, and never use the book from a call.
class ChangeObserver {
 public:
  virtual ~ChangeObserver() = default;
  // The tables whose changes `committed` lists; read once, when the observer is added.
  virtual std::vector<WatchedTable> watchedTables() const = 0;
  // A transaction that changed rows is about to commit: it holds the book's write lock, and the
  // file has not changed yet. Exactly one `committed` or `abandoned` follows, on the same thread.
  virtual void committing() = 0;
  // That transaction committed, with `changes` in the watched tables in the order made (undone
  // savepoints included). `complete` is false when the list lacks some: too many to hold, or the
  // observer was added while the transaction ran.
  virtual void committed(std::span<const RowChange> changes, bool complete) = 0;
  // It rolled back, or its connection closed before it finished.
  virtual void abandoned() = 0;
};

// The observers of one Database, shared by its connections. Observers are only ever added.
class ChangeFeed {
 public:
  struct Subscriber {
    std::shared_ptr<ChangeObserver> observer;
    std::vector<WatchedTable> tables;
  };

  void add(std::shared_ptr<ChangeObserver> observer);
  size_t size() const { return size_.load(std::memory_order_acquire); }
  // The subscribers from the `from`th on.
  std::vector<Subscriber> since(size_t from) const;

 private:
  mutable std::mutex mu_;
  std::vector<Subscriber> subscribers_;  // guarded by mu_
  std::atomic<size_t> size_ = 0;
};

// Records one connection's row changes through SQLite's hooks and hands each committed
// transaction's to the feed's observers. Owned by its connection and used on its thread; the
// connection calls `settle` after every step, reset and exec, where a commit may have finished.
class ChangeRecorder {
 public:
  ChangeRecorder(sqlite3* handle, std::shared_ptr<ChangeFeed> feed);
  // A transaction still committing is abandoned: its connection closed without it. Destroyed
  // after the connection's handle is closed, which it no longer touches.
  ~ChangeRecorder();
  ChangeRecorder(const ChangeRecorder&) = delete;
  ChangeRecorder& operator=(const ChangeRecorder&) = delete;

  // Tells the observers of a commit that has finished.
  void settle();

  // SQLite's hooks.
  void rowChanging(int op, const char* database, const char* table, int64_t oldRowid,
                   int64_t newRowid);
  void commitStarting();
  void rolledBack();

 private:
  // Changes held per transaction and observer beyond which the list is given up as incomplete.
  static constexpr size_t kMaxHeldChanges = 250'000;

  struct Subscription {
    ChangeFeed::Subscriber subscriber;
    std::vector<RowChange> changes;
    bool complete = true;
  };

  void catchUpWithFeed();
  std::optional<int64_t> columnValue(bool before, int column) const;
  void reset();

  sqlite3* handle_;
  std::shared_ptr<ChangeFeed> feed_;
  std::vector<Subscription> subscriptions_;
  bool changed_ = false;  // a row of the main database changed in the transaction under way
  size_t told_ = 0;       // subscriptions told `committing` for it
};

}  // namespace tallyfox::db
