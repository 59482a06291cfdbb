// The book handle: a pool of configured connections to one book file, shared by all stores.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/row_changes.h"
#include "db/sqlite.h"
#include "util/result.h"

namespace tallyfox::db {

class Database;

// A connection borrowed from the pool for one store operation; returned when destroyed.
// Holds the pool alive, so a request that outlives a book switch finishes safely.
class PooledConnection {
 public:
  PooledConnection(std::shared_ptr<Database> pool, std::unique_ptr<Connection> conn)
      : pool_(std::move(pool)), conn_(std::move(conn)) {}
  PooledConnection(PooledConnection&&) noexcept = default;
  PooledConnection& operator=(PooledConnection&&) = delete;
  ~PooledConnection();

  Connection* operator->() const { return conn_.get(); }
  Connection& operator*() const { return *conn_; }

 private:
  std::shared_ptr<Database> pool_;
  std::unique_ptr<Connection> conn_;
};

// A pool of connections to one book file. Every connection carries the book's three
// settings (rollback journal, foreign keys, 5000 ms busy wait) from the moment it opens.
// Thread-safe. After `close`, borrowing fails with "sql: database is closed"; connections
// still borrowed are finalised when they are returned, never under a running statement.
class Database : public std::enable_shared_from_this<Database> {
 public:
  // Connections open lazily: nothing touches the file until the first `acquire`.
  static std::shared_ptr<Database> create(std::string path, bool readOnly = false);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Result<PooledConnection> acquire();
  // Ends borrowing; first brings the planner statistics up to date on the idle connections.
  void close();
  const std::string& path() const { return path_; }
  // Tells `observer` of every transaction that changes rows and then commits on a connection of
  // this pool, from now on; a transaction under way when it is added is told as incomplete.
  void observeChanges(std::shared_ptr<ChangeObserver> observer) { feed_->add(std::move(observer)); }

 private:
  friend class PooledConnection;
  Database(std::string path, bool readOnly) : path_(std::move(path)), readOnly_(readOnly) {}
  void release(std::unique_ptr<Connection> conn);

  static constexpr size_t kMaxIdle = 8;

  const std::string path_;
  const bool readOnly_;
  const std::shared_ptr<ChangeFeed> feed_ = std::make_shared<ChangeFeed>();
  std::mutex mu_;
  std::vector<std::unique_ptr<Connection>> idle_;
  bool closed_ = false;
};

// The settings statements every connection runs, in order.
inline constexpr const char* kConnectionPragmas[] = {
    "PRAGMA journal_mode=DELETE",
    "PRAGMA foreign_keys=ON",
    "PRAGMA busy_timeout=5000",
};

}  // namespace tallyfox::db
