#include "db/database.h"

#include "util/quote.h"

namespace tallyfox::db {
namespace {

// Opens and configures one connection, which reports its changes to `feed`. A path SQLite cannot
// open reports as the first settings statement failing, since that is the first statement to
// touch the file.
Result<std::unique_ptr<Connection>> openConfigured(const std::string& path, bool readOnly,
                                                   std::shared_ptr<ChangeFeed> feed) {
  auto pragmaError = [](const char* pragma, const Error& cause) {
    return failWrapped("pragma " + util::quote(pragma), cause);
  };
  auto conn = Connection::open(path, readOnly);
  if (!conn) return pragmaError(kConnectionPragmas[0], conn.error());
  (*conn)->reportChangesTo(std::move(feed));
  for (const char* pragma : kConnectionPragmas) {
    if (auto done = (*conn)->exec(pragma); !done) return pragmaError(pragma, done.error());
  }
  return conn;
}

}  // namespace

PooledConnection::~PooledConnection() {
  if (pool_ && conn_) pool_->release(std::move(conn_));
}

std::shared_ptr<Database> Database::create(std::string path, bool readOnly) {
  return std::shared_ptr<Database>(new Database(std::move(path), readOnly));
}

Result<PooledConnection> Database::acquire() {
  {
    std::lock_guard lock(mu_);
    if (closed_) return fail("sql: database is closed");
    if (!idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      return PooledConnection(shared_from_this(), std::move(conn));
    }
  }
  auto conn = openConfigured(path_, readOnly_, feed_);
  if (!conn) return std::unexpected(conn.error());
  return PooledConnection(shared_from_this(), std::move(*conn));
}

void Database::release(std::unique_ptr<Connection> conn) {
  // A connection still inside a transaction (its ROLLBACK failed) is closed, which rolls the
  // transaction back, rather than lent to the next borrower.
  if (conn->inTransaction()) return;
  std::lock_guard lock(mu_);
  if (!closed_ && idle_.size() < kMaxIdle) idle_.push_back(std::move(conn));
}

void Database::close() {
  std::vector<std::unique_ptr<Connection>> idle;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    idle.swap(idle_);
  }
  // Planner statistics for the next opening, gathered where queries ran: a connection knows
  // which of its plans lacked them. Best effort; a book that stays unanalyzed only plans blind.
  if (readOnly_) return;
  for (auto& conn : idle) (void)conn->exec("PRAGMA optimize");
}

}  // namespace tallyfox::db
