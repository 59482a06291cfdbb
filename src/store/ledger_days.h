// Where a ledger page starts, found from an account's day totals instead of its lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallyfox::store {

// One day of an account's kept totals: the raw figure (debits minus credits) and the line count.
struct LedgerDay {
  std::string day;
  int64_t raw = 0;
  int64_t lines = 0;
};

// The first line of a page: its day, the lines of that day before it in the page's order, and
// the raw sum of the days wholly before that day in the page's order.
struct PageStart {
  std::string day;
  int64_t skipInDay = 0;
  int64_t rawBefore = 0;
  bool rawInRange = true;  // false when rawBefore left 64 bits (its value is then meaningless)
};

// The start of the page that skips `skipped` lines of `days` (oldest day first), read oldest
// first or newest first; nullopt when the page lies past the last line.
std::optional<PageStart> locatePage(const std::vector<LedgerDay>& days, int64_t skipped,
                                    bool descending);

}  // namespace tallyfox::store
