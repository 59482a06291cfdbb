// Commit rows that complete a transfer already in the book: the line they name is moved to the
// imported account instead of a new entry being written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "model/import.h"
#include "store/refusal.h"
#include "util/result.h"

namespace tallyfox::store {

// The line a row pairs with, and its entry's memo, which learns a rule to the imported account.
struct PairedLine {
  int64_t lineId = 0;
  std::string entryMemo;
};

// For each row of the request (nullopt for rows skipped or not pairing), the line it pairs
// with. Read inside the commit's transaction before anything is written: a line that does not
// exist, that an earlier row already names, that is no longer on `uncategorized`, no longer
// carries the row's amount on the side the imported account takes (debited when the amount is
// positive), or whose entry was not imported is refused as a conflict, "row %d: line %d can no
// longer be paired" (rows counted from 1).
Result<Checked<std::vector<std::optional<PairedLine>>>> readPairedLines(
    db::Connection& conn, const model::ImportCommitRequest& request, int64_t uncategorized);

}  // namespace tallyfox::store
