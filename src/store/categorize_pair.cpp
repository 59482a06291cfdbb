// Merging the two halves of a transfer that both wait on the uncategorized account.
#include <fmt/format.h>

#include "model/account.h"
#include "store/categorize_store.h"
#include "store/import_transfers.h"
#include "store/journal_store.h"
#include "store/query.h"

namespace tallyfox::store {
namespace {

// A queue line with what a merge checks of it and of its entry.
constexpr const char* kSelectHalf =
    "SELECT a.code, jl.debit, jl.credit, jl.entry_id, je.memo, "
    "(SELECT COUNT(*) FROM journal_lines c WHERE c.entry_id = jl.entry_id), "
    "(SELECT MAX(o.account_id) FROM journal_lines o WHERE o.entry_id = jl.entry_id "
    "AND o.id <> jl.id), "
    "(SELECT COUNT(*) FROM journal_lines o JOIN accounts oa ON oa.id = o.account_id "
    "WHERE o.entry_id = jl.entry_id AND o.id <> jl.id "
    "AND oa.account_type IN ('asset', 'liability')), "
    "(SELECT COUNT(*) FROM journal_lines r WHERE r.entry_id = jl.entry_id "
    "AND r.recon_status = 'reconciled') + "
    "(SELECT COUNT(*) FROM journal_entries v WHERE v.ref_entry_id = jl.entry_id) "
    "FROM journal_lines jl JOIN accounts a ON a.id = jl.account_id "
    "JOIN journal_entries je ON je.id = jl.entry_id WHERE jl.id = ?";
// The other statement's records now point at the line that carries its row.
constexpr const char* kRepointHashes =
    "UPDATE import_hashes SET journal_line_id = ? "
    "WHERE journal_line_id IN (SELECT id FROM journal_lines WHERE entry_id = ?)";

struct Half {
  std::string accountCode;
  int64_t debit = 0;
  int64_t credit = 0;
  int64_t entryId = 0;
  std::string entryMemo;
  int64_t lineCount = 0;
  int64_t otherAccount = 0;     // the entry's other line's account
  bool otherIsBalance = false;  // that account is an asset or a liability
  int64_t holds = 0;            // reconciled lines and reversals that keep the entry in place
};

Half halfFromRow(const db::Statement& row) {
  return {row.text(0),  row.int64(1), row.int64(2),      row.int64(3), row.text(4),
          row.int64(5), row.int64(6), row.int64(7) != 0, row.int64(8)};
}

bool queued(const std::optional<Half>& half) {
  return half && half->accountCode == model::kUncategorizedCode && half->lineCount == 2;
}

// Both lines still queued, of different two-line entries of two different accounts, with one
// amount on opposite sides; the entry that goes is held by nothing and its line moves to an
// asset or liability.
bool stillMerge(const Half& kept, const Half& merged) {
  return kept.entryId != merged.entryId && kept.debit == merged.credit &&
         kept.credit == merged.debit && kept.otherAccount != merged.otherAccount &&
         merged.otherIsBalance && merged.holds == 0;
}

// Moves the kept line to the other account, hands it the other statement's records and
// deletes the other entry.
Status merge(db::Connection& conn, int64_t keptLine, int64_t otherAccount, int64_t gone) {
  if (auto moved = JournalStore::moveLineInTransaction(conn, keptLine, otherAccount); !moved)
    return moved;
  if (auto repointed = execute(conn, kRepointHashes, keptLine, gone); !repointed) return repointed;
  return JournalStore::deleteEntryInTransaction(conn, gone);
}

}  // namespace

Result<Checked<void>> CategorizeStore::PairTransfer(int64_t lineId, int64_t otherLineId) const {
  std::string learnedMemo;
  int64_t otherAccount = 0;
  auto merged = withTransaction(*db_, [&](db::Connection& conn) -> Result<Checked<void>> {
    auto kept = selectOne(conn, kSelectHalf, halfFromRow, lineId);
    if (!kept) return std::unexpected(kept.error());
    auto other = selectOne(conn, kSelectHalf, halfFromRow, otherLineId);
    if (!other) return std::unexpected(other.error());
    const bool keptQueued = queued(*kept);
    if (!keptQueued || !queued(*other) || !stillMerge(**kept, **other))
      return Checked<void>(conflict(
          fmt::format("line {} can no longer be paired", keptQueued ? otherLineId : lineId)));
    otherAccount = (*other)->otherAccount;
    learnedMemo = (*kept)->entryMemo;
    if (auto done = merge(conn, lineId, otherAccount, (*other)->entryId); !done)
      return std::unexpected(done.error());
    return Checked<void>();
  });
  if (!merged || !*merged) return merged;
  (void)rules_->UpsertFromCategorize(learnedMemo, otherAccount);
  return merged;
}

Result<std::vector<model::UncategorizedTransaction>> CategorizeStore::ListWithTransferHints()
    const {
  auto rows = List();
  if (!rows) return rows;
  auto hints = withConnection(*db_, queuedTransferHints);
  if (!hints) return std::unexpected(hints.error());
  for (auto& row : *rows) {
    if (auto hint = hints->find(row.lineId); hint != hints->end()) row.transferHint = hint->second;
  }
  return rows;
}

}  // namespace tallyfox::store
