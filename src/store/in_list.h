// Queries over a list of keys bound as an IN list of `?`, split into batches under the
// engine's limit on parameters.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "util/result.h"

namespace tallyfox::store {

// Keys bound by one IN list: far under SQLite's limit of 32766 parameters per statement.
inline constexpr size_t kInListBatch = 500;

// Runs `head + "(?, ..., ?)" + tail` once per batch of at most `batchSize` keys (the only
// parameters) and calls `onRow` for every row; the first failure of a query or of `onRow`
// stops the run and is returned. A batch is padded to a power of two by repeating its last
// key, which changes no IN test and keeps the statements a connection caches few.
Status queryInBatches(db::Connection& conn, std::string_view head, std::string_view tail,
                      std::span<const std::string> keys, size_t batchSize,
                      const std::function<Status(const db::Statement&)>& onRow);

}  // namespace tallyfox::store
