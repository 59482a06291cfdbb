// Naming the account behind a balance that leaves 64 bits: books written elsewhere may hold
// amounts this program refuses, and SQLite's own "integer overflow" names nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/sqlite.h"
#include "util/result.h"

namespace tallyfox::store {

// "total of account <code> <name> is out of range".
Error accountTotalOutOfRange(std::string_view code, std::string_view name);

// The same for the account `accountId`, read on `conn`.
Error accountTotalOutOfRange(db::Connection& conn, int64_t accountId);

// `error` itself, unless it is SQLite's integer overflow and some account's debits, credits or
// balance leave 64 bits: then accountTotalOutOfRange for the lowest such code.
Error explainSumOverflow(db::Connection& conn, Error error);

// `result`, with its error explained as by explainSumOverflow.
template <class T>
Result<T> explainingSumOverflow(db::Connection& conn, Result<T> result) {
  if (!result) return std::unexpected(explainSumOverflow(conn, std::move(result.error())));
  return result;
}

}  // namespace tallyfox::store
