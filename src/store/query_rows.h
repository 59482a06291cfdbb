// Walking the rows of a bound statement, for the read-only report queries.
#pragma once

#include "db/sqlite.h"
#include "util/result.h"

namespace tallyfox::store {

// Steps `stmt` to its end and calls `onRow(stmt)` for every row; a failing step ends the walk
// and is returned.
template <class OnRow>
Status forEachRow(db::Statement& stmt, OnRow&& onRow) {
  while (true) {
    auto row = stmt.step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return {};
    onRow(static_cast<const db::Statement&>(stmt));
  }
}

}  // namespace tallyfox::store
