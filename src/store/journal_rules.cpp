/*
 * Checks a journal entry's line amounts before anything is written. The per-line limit and side
 * tests run in request order and stop at the first failure; then the debit and credit sums are
 * built with overflow-checked additions and compared.
 */
#include "store/journal_rules.h"

#include <fmt/format.h>

#include "util/money.h"

namespace tallyfox::store {

Status checkLineAmounts(int64_t debit, int64_t credit) {
  // Both sides zero, or both positive, fails here before the sign test: debit 5 with credit -5
  // passes this test and is refused by the next.
  if ((debit > 0 && credit > 0) || (debit == 0 && credit == 0))
    return fail("each line must have exactly one of debit or credit nonzero");
  if (debit < 0 || credit < 0) return fail("debit and credit must be non-negative");
  return {};
}

Status checkLineLimits(size_t index, int64_t debit, int64_t credit) {
  if (auto inRange = util::checkAmountInRange(debit, fmt::format("lines[{}].debit", index));
      !inRange)
    return inRange;
  return util::checkAmountInRange(credit, fmt::format("lines[{}].credit", index));
}

Status checkNewLines(std::span<const model::CreateJournalLineRequest> lines) {
  if (lines.size() < 2) return fail("journal entry must have at least 2 lines");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto inRange = checkLineLimits(i, lines[i].debit, lines[i].credit); !inRange)
      return inRange;
    if (auto valid = checkLineAmounts(lines[i].debit, lines[i].credit); !valid) return valid;
  }
  int64_t debits = 0;
  int64_t credits = 0;
  // Both totals come from one pass, and the first sum that would overflow stops it.
  for (const auto& line : lines) {
    // Amounts are non-negative here, so only the sums can leave the 64-bit range.
    if (!util::addWithin64Bits(debits, line.debit) || !util::addWithin64Bits(credits, line.credit))
      return fail("debit and credit totals are too large");
  }
  if (debits != credits)
    return fail(fmt::format("debits ({}) must equal credits ({})", debits, credits));
  return {};
}

}  // namespace tallyfox::store
