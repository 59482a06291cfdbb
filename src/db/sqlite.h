// A thin RAII layer over one SQLite connection: cached statements and transactions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tallyfox::db {

class Connection;
class ChangeFeed;
class ChangeRecorder;

// How long a statement waits for a locked book before failing.
inline constexpr int kBusyTimeoutMs = 5000;

// A prepared statement borrowed from its connection's cache for one use. Bindings and
// the cursor are reset when it goes out of scope. Column values are copied out at once
// because SQLite invalidates them at the next step. Not thread-safe: one user at a time,
// like the connection it belongs to.
class Statement {
 public:
  Statement(Connection& conn, sqlite3_stmt* stmt) : conn_(&conn), stmt_(stmt) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Positional `?` parameters, counted from 1.
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, std::nullptr_t);
  Statement& bind(int index, const std::optional<int64_t>& value);

  // Binds every argument in order, starting at parameter 1.
  template <class... Args>
  Statement& bindAll(const Args&... args) {
    int index = 0;
    (bind(++index, args), ...);
    return *this;
  }

  // Advances the cursor: true when a row is ready, false when done.
  Result<bool> step();
  // Steps until done, for statements that return no rows.
  Status run();

  int64_t int64(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  // The column's text without a copy; valid until the next step, reset or finalize.
  std::string_view textView(int column) const;
  bool isNull(int column) const;
  std::optional<int64_t> optionalInt64(int column) const;
  std::optional<std::string> optionalText(int column) const;

 private:
  void noteBindResult(int rc);

  Connection* conn_;
  sqlite3_stmt* stmt_;
  int bindError_ = 0;
};

// One open connection with its statement cache. Owned by the pool; one thread at a time.
class Connection {
 public:
  // Opens `path` read-write (created when missing) or read-only.
  static Result<std::unique_ptr<Connection>> open(const std::string& path, bool readOnly);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one or more statements without parameters.
  Status exec(std::string_view sql);
  // The statement for `sql`, prepared once per connection and reused.
  Result<Statement> prepare(std::string_view sql);

  int64_t lastInsertId() const;
  int64_t changes() const;
  // True while a transaction is open, as after a ROLLBACK that failed.
  bool inTransaction() const;
  // The engine's latest message for this connection.
  std::string errorMessage() const;
  // The engine's latest failure as an error value, marked busy when the book stayed locked.
  Error lastError() const;
  // The book's commit counter (the change counter of its file header): every commit by any
  // connection or program changes it. Inside a read transaction that has read the book, whose
  // shared lock keeps it still, it belongs to what that transaction reads; read without a lock,
  // it is the latest finished commit's or that of one under way (a commit writes it before it
  // finishes). nullopt for a book in WAL mode, which does not keep it, and for a book not yet
  // written.
  Result<std::optional<uint32_t>> commitCounter();

  // From now on, the transactions this connection commits are told to `feed`'s observers.
  void reportChangesTo(std::shared_ptr<ChangeFeed> feed);

 private:
  friend class Statement;
  explicit Connection(sqlite3* handle);

  // Called after every step, reset and exec: a commit may have finished there.
  void settleChanges();

  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  sqlite3* handle_;
  std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> cache_;
  std::unique_ptr<ChangeRecorder> recorder_;  // outlives handle_'s closing, which may roll back
};

// A transaction on one connection: begun by `begin`, rolled back on destruction unless
// `commit` succeeded. Write transactions start IMMEDIATE so the busy wait applies to the
// write lock up front instead of deadlocking two deferred writers on upgrade.
class Transaction {
 public:
  enum class Mode { kDeferred, kImmediate };
  static Result<Transaction> begin(Connection& conn, Mode mode = Mode::kImmediate);
  Transaction(Transaction&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  Status commit();

 private:
  explicit Transaction(Connection& conn) : conn_(&conn) {}
  Connection* conn_;
};

}  // namespace tallyfox::db
