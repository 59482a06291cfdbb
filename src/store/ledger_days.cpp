/*
 * Finds where a page of ledger lines starts by skipping whole days in either order, summing the
 * raw amounts of the skipped days.
 */
#include "store/ledger_days.h"

#include <ranges>

#include "util/money.h"

namespace tallyfox::store {
namespace {

template <class Days>
std::optional<PageStart> walk(Days&& days, int64_t skipped) {
  PageStart start;
  for (const LedgerDay& day : days) {
    // Days of 3 and 4 lines with 5 skipped: the first day leaves 2, so the page starts in the
    // second day at skipInDay 2.
    if (skipped < day.lines) {
      start.day = day.day;
      start.skipInDay = skipped;
      return start;
    }
    skipped -= day.lines;
    // Once a sum overflows, rawInRange stays false for the rest of the walk.
    start.rawInRange = start.rawInRange && util::addWithin64Bits(start.rawBefore, day.raw);
  }
  return std::nullopt;
}

}  // namespace

std::optional<PageStart> locatePage(const std::vector<LedgerDay>& days, int64_t skipped,
                                    bool descending) {
  if (descending) return walk(days | std::views::reverse, skipped);
  return walk(days, skipped);
}

}  // namespace tallyfox::store
