/*
 * Runs a query once per slice of the key span, each slice turned into an IN list of `?` whose
 * count is rounded up to a power of two but never past the batch size, and streams every row to
 * the callback.
 */
#include "store/in_list.h"

#include <algorithm>
#include <bit>

#include "store/query.h"

namespace tallyfox::store {
namespace {

std::string inListSql(std::string_view head, std::string_view tail, size_t count) {
  std::string sql(head);
  sql += "(?";
  for (size_t i = 1; i < count; ++i) sql += ", ?";
  sql += ')';
  sql += tail;
  return sql;
}

}  // namespace

Status queryInBatches(db::Connection& conn, std::string_view head, std::string_view tail,
                      std::span<const std::string> keys, size_t batchSize,
                      const std::function<Status(const db::Statement&)>& onRow) {
  batchSize = std::max<size_t>(batchSize, 1);
  for (size_t start = 0; start < keys.size(); start += batchSize) {
    auto batch = keys.subspan(start, std::min(batchSize, keys.size() - start));
    // With batchSize 500, a last batch of 300 keys gets bit_ceil 512, capped to 500 slots, so
    // slots 300 through 499 all bind the 300th key.
    const size_t slots = std::min(std::bit_ceil(batch.size()), batchSize);
    auto stmt = conn.prepare(inListSql(head, tail, slots));
    if (!stmt) return std::unexpected(stmt.error());
    for (size_t i = 0; i < slots; ++i)
      stmt->bind(static_cast<int>(i + 1), batch[std::min(i, batch.size() - 1)]);
    if (auto done = forEachRow(*stmt, onRow); !done) return done;
  }
  return {};
}

}  // namespace tallyfox::store
