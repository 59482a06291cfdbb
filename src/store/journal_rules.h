// The balance rules a journal entry's amounts obey before anything is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/journal.h"
#include "util/result.h"

namespace tallyfox::store {

// One line's amounts: exactly one side non-zero, then neither negative.
Status checkLineAmounts(int64_t debit, int64_t credit);

// The amounts of the request's line `index` (from 0) within the books' limit, named
// "lines[<index>].debit" or ".credit".
Status checkLineLimits(size_t index, int64_t debit, int64_t credit);

// A new entry's lines: at least two, each with amounts within the limit and valid (in order),
// and debits equal to credits. Account state is tested against the book, not here.
Status checkNewLines(std::span<const model::CreateJournalLineRequest> lines);

}  // namespace tallyfox::store
