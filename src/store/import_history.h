// Past imports of one book: the list with what each still holds, and the undo of a whole import.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/database.h"
#include "model/import.h"
#include "store/refusal.h"
#include "util/result.h"

namespace tallyfox::store {

// Records, inside the commit's transaction on `conn`, that import `importId` wrote the entries
// `firstEntryId` through `lastEntryId`. One transaction writes all of an import's entries, so
// their ids are consecutive; the range finds every one of them, where the row hashes miss a
// row that repeats an earlier one.
Status recordImportEntries(db::Connection& conn, int64_t importId, int64_t firstEntryId,
                           int64_t lastEntryId);

// Records, inside the commit's transaction on `conn`, the download transaction ids import
// `importId` posted: sorted, each once, one per line. Writes nothing when there are none. An id
// must not hold a line break.
Status recordImportFitids(db::Connection& conn, int64_t importId, std::vector<std::string> fitids);

// The download transaction ids every import into `accountId` recorded.
Result<std::unordered_set<std::string>> importedFitids(db::Connection& conn, int64_t accountId);

// The imports of one book and what of them the book still holds. An import's entries are the
// "import" entries of its recorded range; an import made before ranges were recorded falls
// back to the entries its row hashes point at. Thread-safe; borrows the book handle.
class ImportHistory {
 public:
  explicit ImportHistory(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

  // Every import, newest first (imported_at, then id, both descending), with its entries
  // still in the book and their reconciled lines counted; an import that recorded download
  // transaction ids shows the format "ofx".
  Result<std::vector<model::ImportListItem>> List() const;

  // Deletes the whole import in one transaction: its entries with all their lines (wherever
  // they were moved since), its hash records, its settings keys (entry range and download
  // transaction ids) and its row; answers how many entries went. Lines of other imports'
  // entries that it paired with go back to the uncategorized account, their entries kept.
  // nullopt when no import has the id. A conflict, with nothing changed, when one of its lines is
  // reconciled ("import %d has %d reconciled lines"), a reversal points at one of its entries
  // ("entry %d of import %d was reversed by entry %d", the lowest such entry and its lowest
  // reversal), or another import paired with one of its entries ("entry %d of import %d is paired
  // with import %d; undo import %d first", the lowest such entry and import). Learned rules stay.
  Result<std::optional<Checked<int64_t>>> Undo(int64_t importId) const;

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace tallyfox::store
