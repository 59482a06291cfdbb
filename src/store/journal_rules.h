// The balance rules a journal entry's amounts obey before anything is written.
#pragma once

#include <cstdint>
#include <span>

#include "model/journal.h"
#include "util/result.h"

namespace tallyfox::store {

// One line's amounts: exactly one side non-zero, then neither negative.
Status checkLineAmounts(int64_t debit, int64_t credit);

// A new entry's lines: at least two, each with valid amounts (in order), and debits
// equal to credits. Account state is tested against the book, not here.
Status checkNewLines(std::span<const model::CreateJournalLineRequest> lines);

}  // namespace tallyfox::store
