/*
 * Wraps the SQLite C API around one handle per Connection. prepare hands out Statements over
 * sqlite3_stmt objects cached by SQL text; these bind, step and read columns. When a Statement is
 * released, it resets and clears its bindings so the cached object can serve the next caller.
 * Every step, exec and Statement release calls settleChanges, so an attached ChangeRecorder can
 * tell observers about a commit that has just finished. Transaction pairs BEGIN with COMMIT and
 * rolls back in its destructor unless the commit succeeded.
 */
#include "db/sqlite.h"

#include <sqlite3.h>

#include "db/busy.h"
#include "db/row_changes.h"

namespace tallyfox::db {

Statement::Statement(Statement&& other) noexcept
    : conn_(other.conn_), stmt_(other.stmt_), bindError_(other.bindError_) {
  // The moved-from Statement gets a null handle, so only one of the two resets the shared cached
  // statement.
  other.stmt_ = nullptr;
}

Statement::~Statement() {
  if (stmt_ == nullptr) return;
  // The statement stays in the cache and is not finalized. Resetting can end an autocommit
  // transaction, so the settle follows it.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  conn_->settleChanges();
}

void Statement::noteBindResult(int rc) {
  // Keeps only the first failing bind code; later binds still run. If bind 1 fails with
  // SQLITE_RANGE and bind 2 succeeds, step returns the range message without stepping.
  if (rc != SQLITE_OK && bindError_ == 0) bindError_ = rc;
}

Statement& Statement::bind(int index, int64_t value) {
  noteBindResult(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::bind(int index, double value) {
  noteBindResult(sqlite3_bind_double(stmt_, index, value));
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  noteBindResult(
      sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
  noteBindResult(sqlite3_bind_null(stmt_, index));
  return *this;
}

Statement& Statement::bind(int index, const std::optional<int64_t>& value) {
  return value ? bind(index, *value) : bind(index, nullptr);
}

Result<bool> Statement::step() {
  if (bindError_ != 0) return fail(sqlite3_errstr(bindError_));
  int rc = sqlite3_step(stmt_);
  // Settled on every outcome: a step that returned SQLITE_DONE may have finished an autocommit
  // transaction.
  conn_->settleChanges();
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(conn_->lastError());
}

Status Statement::run() {
  // Steps until done and discards any rows; the first error stops the loop.
  for (;;) {
    auto more = step();
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
  }
}

int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::text(int column) const { return std::string(textView(column)); }

std::string_view Statement::textView(int column) const {
  // The view points into SQLite's buffer and stays valid only until the next step, reset or type
  // conversion. NULL and empty text both come back empty; use isNull to tell them apart.
  const auto* bytes = sqlite3_column_text(stmt_, column);
  if (bytes == nullptr) return {};
  return {reinterpret_cast<const char*>(bytes),
          static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::optional<int64_t> Statement::optionalInt64(int column) const {
  if (isNull(column)) return std::nullopt;
  return int64(column);
}

std::optional<std::string> Statement::optionalText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

Result<std::unique_ptr<Connection>> Connection::open(const std::string& path, bool readOnly) {
  sqlite3* handle = nullptr;
  // NOMUTEX means the connection must be used by one thread at a time. A read-only open never
  // creates the file.
  int flags = SQLITE_OPEN_NOMUTEX |
              (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    // A failed open may still have allocated a handle, so it is closed here; closing a null handle
    // does nothing.
    sqlite3_close_v2(handle);
    return fail(std::move(message));
  }
  sqlite3_extended_result_codes(handle, 1);
  // Wait on a locked file from the first statement on, the settings statements included:
  // another connection may be writing to the book while this one opens.
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  return std::unique_ptr<Connection>(new Connection(handle));
}

Connection::Connection(sqlite3* handle) : handle_(handle) {}

Connection::~Connection() {
  // Cached statements are finalized first, so the handle has no open statements when it closes.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close_v2(handle_);
}

Status Connection::exec(std::string_view sql) {
  // The copy supplies the NUL terminator that sqlite3_exec needs. exec runs each statement in turn
  // and stops at the first error. Earlier statements may already have committed, so settling
  // happens even on failure.
  std::string text(sql);
  const int rc = sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, nullptr);
  settleChanges();
  if (rc != SQLITE_OK) return std::unexpected(lastError());
  return {};
}

void Connection::reportChangesTo(std::shared_ptr<ChangeFeed> feed) {
  // The new recorder registers its hooks on the handle, replacing those of any previous recorder.
  recorder_ = std::make_unique<ChangeRecorder>(handle_, std::move(feed));
}

void Connection::settleChanges() {
  if (recorder_) recorder_->settle();
}

Result<std::optional<uint32_t>> Connection::commitCounter() {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(handle_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr)
    return std::unexpected(Error{"read commit counter: no book file"});
  // Bytes 18 and 19 are 1 in rollback-journal mode and 2 in WAL mode; 24 to 27 the counter,
  // big-endian.
  unsigned char header[28];
  // Reads the first 28 bytes of the file directly through its VFS methods. A file shorter than
  // that, such as a new empty book, gives a short read and so nullopt.
  const int read = file->pMethods->xRead(file, header, sizeof header, 0);
  if (read == SQLITE_IOERR_SHORT_READ) return std::nullopt;
  if (read != SQLITE_OK) return std::unexpected(Error{"read commit counter: cannot read the book"});
  // Any value other than 1 in both bytes yields nullopt. Example: bytes 24 to 27 of 00 00 01 02
  // give 258.
  if (header[18] != 1 || header[19] != 1) return std::nullopt;
  return uint32_t{header[24]} << 24 | uint32_t{header[25]} << 16 | uint32_t{header[26]} << 8 |
         uint32_t{header[27]};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  auto found = cache_.find(sql);
  // A second Statement for the same text, taken while the first is still live, shares the same
  // sqlite3_stmt.
  if (found != cache_.end()) return Statement(*this, found->second);
  sqlite3_stmt* stmt = nullptr;
  // The tail pointer is null, so only the first statement in sql is compiled.
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused.
  if (sqlite3_prepare_v3(handle_, sql.data(), static_cast<int>(sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
    return std::unexpected(lastError());
  cache_.emplace(std::string(sql), stmt);
  return Statement(*this, stmt);
}

int64_t Connection::lastInsertId() const { return sqlite3_last_insert_rowid(handle_); }

int64_t Connection::changes() const { return sqlite3_changes64(handle_); }

bool Connection::inTransaction() const { return sqlite3_get_autocommit(handle_) == 0; }

std::string Connection::errorMessage() const { return sqlite3_errmsg(handle_); }

Error Connection::lastError() const {
  int code = sqlite3_errcode(handle_);
  // Both SQLITE_BUSY and SQLITE_LOCKED mark the returned Error as busy.
  bool busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
  if (busy) noteBusy();
  return Error{errorMessage(), busy};
}

Result<Transaction> Transaction::begin(Connection& conn, Mode mode) {
  // BEGIN IMMEDIATE takes the write lock at once; plain BEGIN waits until the first write.
  auto begun = conn.exec(mode == Mode::kImmediate ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!begun) return std::unexpected(begun.error());
  return Transaction(conn);
}

Transaction::~Transaction() {
  // Runs only if commit never succeeded; a failed rollback is ignored.
  if (conn_ != nullptr) (void)conn_->exec("ROLLBACK");
}

Status Transaction::commit() {
  auto committed = conn_->exec("COMMIT");
  // A failed COMMIT, such as one that stayed busy, leaves conn_ set. The transaction stays open,
  // so commit may be tried again, and the destructor otherwise rolls back.
  if (committed) conn_ = nullptr;
  return committed;
}

}  // namespace tallyfox::db
