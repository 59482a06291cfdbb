// Naming the account behind a balance that leaves 64 bits: books written elsewhere may hold
// amounts this program refuses, SQLite's own "integer overflow" names nothing, and a day total
// that overflowed is kept as a floating-point value.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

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

// accountTotalOutOfRange for the lowest code whose kept day totals left 64 bits (SQLite turned
// them floating-point), for a reader that met such a total; a plain message if none is left.
Error explainDayTotalsOutOfRange(db::Connection& conn);

// A row reader for a statement whose column `flagColumn` is nonzero where it added a kept day
// total beyond 64 bits: `read(row)`, or explainDayTotalsOutOfRange for such a row. The reader
// may return a value, a Status or nothing; `conn` must outlive the returned reader.
template <class Read>
auto refusingDayTotalsBeyond64Bits(db::Connection& conn, int flagColumn, Read read) {
  using Value = std::invoke_result_t<Read&, const db::Statement&>;
  constexpr bool kNoValue = std::is_void_v<Value> || std::is_same_v<Value, Status>;
  using Out = std::conditional_t<kNoValue, Status, Result<Value>>;
  return [&conn, flagColumn, read](const db::Statement& row) mutable -> Out {
    if (row.int64(flagColumn) != 0) return std::unexpected(explainDayTotalsOutOfRange(conn));
    if constexpr (std::is_void_v<Value>) {
      read(row);
      return {};
    } else {
      return read(row);
    }
  };
}

// `result`, with its error explained as by explainSumOverflow.
template <class T>
Result<T> explainingSumOverflow(db::Connection& conn, Result<T> result) {
  if (!result) return std::unexpected(explainSumOverflow(conn, std::move(result.error())));
  return result;
}

}  // namespace tallyfox::store
