// The one way the stores run statements: a borrowed connection, a transaction, one row, every
// row, or a change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/database.h"
#include "db/sqlite.h"
#include "store/save_error.h"
#include "store/sql_parts.h"
#include "util/result.h"

namespace tallyfox::store {

namespace query_internal {

// What a row reader gives: its value, or the value inside the Result it returns.
template <class Read>
struct RecordOf {
  using type = Read;
};
template <class T>
struct RecordOf<Result<T>> {
  using type = T;
};
template <class FromRow>
using Record = typename RecordOf<std::invoke_result_t<FromRow, const db::Statement&>>::type;

inline int bindArg(db::Statement& stmt, int index, const SqlParts& parts) {
  return parts.bindTo(stmt, index);
}
template <class T>
int bindArg(db::Statement& stmt, int index, const T& value) {
  stmt.bind(index, value);
  return index + 1;
}
template <class T>
int bindArg(db::Statement& stmt, int index, const std::optional<T>& value) {
  return value ? bindArg(stmt, index, *value) : bindArg(stmt, index, nullptr);
}

}  // namespace query_internal

// Runs `fn(conn)` on a connection borrowed from `db` for the call; a failed borrow is returned
// as `fn`'s result.
template <class Fn>
auto withConnection(db::Database& db, Fn&& fn) -> std::invoke_result_t<Fn, db::Connection&> {
  auto conn = db.acquire();
  if (!conn) return std::unexpected(conn.error());
  return fn(**conn);
}

// Runs `fn()` in one transaction on `conn`: committed when `fn` succeeds, rolled back when `fn`
// fails, whose error is returned. A failed begin or commit is returned instead of the value.
template <class Fn>
auto inTransaction(db::Connection& conn, Fn&& fn,
                   db::Transaction::Mode mode = db::Transaction::Mode::kImmediate)
    -> std::invoke_result_t<Fn> {
  auto transaction = db::Transaction::begin(conn, mode);
  if (!transaction) return std::unexpected(transaction.error());
  auto result = fn();
  if (!result) return result;
  if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
  return result;
}

// Runs `fn(conn)` in one transaction, a write transaction unless told otherwise, on a connection
// borrowed for the call.
template <class Fn>
auto withTransaction(db::Database& db, Fn&& fn,
                     db::Transaction::Mode mode = db::Transaction::Mode::kImmediate)
    -> std::invoke_result_t<Fn, db::Connection&> {
  return withConnection(db, [&](db::Connection& conn) {
    return inTransaction(
        conn, [&] { return fn(conn); }, mode);
  });
}

// Steps `stmt` to its end and calls `onRow(stmt)` for every row. `onRow` returns nothing or a
// Status; the first failing step or row ends the walk and is returned.
template <class OnRow>
Status forEachRow(db::Statement& stmt, OnRow&& onRow) {
  for (;;) {
    auto row = stmt.step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return {};
    if constexpr (std::is_void_v<std::invoke_result_t<OnRow, const db::Statement&>>) {
      onRow(static_cast<const db::Statement&>(stmt));
    } else if (auto handled = onRow(static_cast<const db::Statement&>(stmt)); !handled) {
      return handled;
    }
  }
}

// Every row of a prepared, bound statement, each read with `fromRow(stmt)`. A `fromRow` that
// returns a Result gives its value; its first error ends the read and is returned.
template <class FromRow>
Result<std::vector<query_internal::Record<FromRow>>> collect(db::Statement& stmt, FromRow fromRow) {
  std::vector<query_internal::Record<FromRow>> records;
  auto read = forEachRow(stmt, [&](const db::Statement& row) -> Status {
    Result<query_internal::Record<FromRow>> record = fromRow(row);
    if (!record) return std::unexpected(record.error());
    records.push_back(std::move(*record));
    return {};
  });
  if (!read) return std::unexpected(read.error());
  return records;
}

// Prepares `sql` and binds `args` in order from parameter 1: a value takes one parameter (an
// absent optional binds NULL), SqlParts all of its own.
template <class... Args>
Result<db::Statement> prepareBound(db::Connection& conn, std::string_view sql,
                                   const Args&... args) {
  auto stmt = conn.prepare(sql);
  [[maybe_unused]] int index = 1;
  if (stmt) ((index = query_internal::bindArg(*stmt, index, args)), ...);
  return stmt;
}

// The first row of `sql` with `args`, read with `fromRow(stmt)` as by collect; nullopt when
// there is none.
template <class FromRow, class... Args>
Result<std::optional<query_internal::Record<FromRow>>> selectOne(db::Connection& conn,
                                                                 std::string_view sql,
                                                                 FromRow fromRow,
                                                                 const Args&... args) {
  auto stmt = prepareBound(conn, sql, args...);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::nullopt;
  return fromRow(*stmt);
}

// Every row of `sql` with `args`, read as by collect.
template <class FromRow, class... Args>
Result<std::vector<query_internal::Record<FromRow>>> selectAll(db::Connection& conn,
                                                               std::string_view sql,
                                                               FromRow fromRow,
                                                               const Args&... args) {
  return andThen(prepareBound(conn, sql, args...),
                 [&](db::Statement stmt) { return collect(stmt, fromRow); });
}

// Calls `onRow` for every row of `sql` with `args`, as forEachRow does.
template <class OnRow, class... Args>
Status selectEach(db::Connection& conn, std::string_view sql, OnRow&& onRow, const Args&... args) {
  return andThen(prepareBound(conn, sql, args...),
                 [&](db::Statement stmt) { return forEachRow(stmt, onRow); });
}

// Column readers for selectOne and selectAll.
inline int64_t firstInt64(const db::Statement& row) { return row.int64(0); }
inline std::string firstText(const db::Statement& row) { return row.text(0); }
inline std::pair<int64_t, std::string> int64AndText(const db::Statement& row) {
  return {row.int64(0), row.text(1)};
}

// The book's commit counter, read inside a read transaction: its first read takes the shared
// lock that makes the counter trustworthy. nullopt as db::Connection::commitCounter gives it.
inline Result<std::optional<uint32_t>> lockedCommitCounter(db::Connection& conn) {
  if (auto locked =
          selectOne(conn, "SELECT COUNT(*) FROM (SELECT 1 FROM sqlite_master LIMIT 1)", firstInt64);
      !locked)
    return std::unexpected(locked.error());
  return conn.commitCounter();
}

// Runs one statement that returns no rows; a constraint failure is worded by saveError.
template <class... Args>
Status execute(db::Connection& conn, std::string_view sql, const Args&... args) {
  auto ran =
      andThen(prepareBound(conn, sql, args...), [](db::Statement stmt) { return stmt.run(); });
  if (!ran) return std::unexpected(saveError(ran.error(), sql));
  return ran;
}

// Runs one changing statement; returns the number of rows it changed.
template <class... Args>
Result<int64_t> change(db::Connection& conn, std::string_view sql, const Args&... args) {
  return andThen(execute(conn, sql, args...), [&]() -> Result<int64_t> { return conn.changes(); });
}

// Runs one changing statement that must change a row; fails with `whenNone` when it changed
// none.
template <class... Args>
Status changeOrFail(db::Connection& conn, std::string_view sql, std::string_view whenNone,
                    const Args&... args) {
  auto changed = change(conn, sql, args...);
  if (!changed) return std::unexpected(changed.error());
  if (*changed == 0) return fail(std::string(whenNone));
  return {};
}

// Runs one INSERT; returns the id of the row it added.
template <class... Args>
Result<int64_t> insert(db::Connection& conn, std::string_view sql, const Args&... args) {
  return andThen(execute(conn, sql, args...),
                 [&]() -> Result<int64_t> { return conn.lastInsertId(); });
}

}  // namespace tallyfox::store
