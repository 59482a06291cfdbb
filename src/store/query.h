// Small helpers for running one statement: all rows, one integer, rows changed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "db/sqlite.h"
#include "util/result.h"

namespace tallyfox::store {

// Every row of a prepared, bound statement, each read with `fromRow(stmt)`.
template <class FromRow>
auto collect(db::Statement& stmt, FromRow fromRow) -> Result<std::vector<decltype(fromRow(stmt))>> {
  std::vector<decltype(fromRow(stmt))> records;
  for (;;) {
    auto row = stmt.step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return records;
    records.push_back(fromRow(stmt));
  }
}

// The first row's first column as an integer; nullopt when there is no row.
template <class... Args>
Result<std::optional<int64_t>> selectInt(db::Connection& conn, const char* sql,
                                         const Args&... args) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->bindAll(args...).step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::nullopt;
  return stmt->int64(0);
}

// Runs one changing statement with `args`; returns the number of rows it changed.
template <class... Args>
Result<int64_t> change(db::Connection& conn, const char* sql, const Args&... args) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto ran = stmt->bindAll(args...).run(); !ran) return std::unexpected(ran.error());
  return conn.changes();
}

}  // namespace tallyfox::store
