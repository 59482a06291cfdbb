/*
 * Reads, inside the commit, the journal line each pairing row names and checks it can still stand
 * in for that row. One query per named line joins it to its entry for the entry's source and memo,
 * and a set of ids already claimed refuses a second row naming the same line. The answer is
 * indexed like the request's rows, so the commit can look a row's paired line up by position.
 */
#include "store/import_pairing.h"

#include <fmt/format.h>

#include <unordered_set>

#include "model/journal.h"
#include "store/query.h"

namespace tallyfox::store {
namespace {

constexpr const char* kSelectPairable =
    "SELECT jl.account_id, jl.debit, jl.credit, je.source, je.memo FROM journal_lines jl "
    "JOIN journal_entries je ON je.id = jl.entry_id WHERE jl.id = ?";

struct Pairable {
  int64_t accountId = 0;
  int64_t debit = 0;
  int64_t credit = 0;
  std::string source;
  std::string entryMemo;
};

Pairable pairableFromRow(const db::Statement& row) {
  return {row.int64(0), row.int64(1), row.int64(2), row.text(3), row.text(4)};
}

// Whether the line can still take the row's place: waiting on the uncategorized account, of an
// imported entry, with the row's amount on the imported account's side.
bool stillPairs(const Pairable& line, int64_t amount, int64_t uncategorized) {
  // Example: an amount of -4200 credits the imported account, so the waiting line must be a credit
  // of 4200 with a debit of 0.
  const bool sideAndAmount = amount > 0 ? line.debit == amount && line.credit == 0
                                        : line.credit == -amount && line.debit == 0;
  return line.accountId == uncategorized && line.source == model::kSourceImport && sideAndAmount;
}

}  // namespace

Result<Checked<std::vector<std::optional<PairedLine>>>> readPairedLines(
    db::Connection& conn, const model::ImportCommitRequest& request, int64_t uncategorized) {
  using Lines = std::vector<std::optional<PairedLine>>;
  Lines lines(request.rows.size());
  std::unordered_set<int64_t> named;
  for (size_t i = 0; i < request.rows.size(); ++i) {
    const auto& row = request.rows[i];
    if (row.skip || !row.pairLineId) continue;
    const int64_t lineId = *row.pairLineId;
    auto line = selectOne(conn, kSelectPairable, pairableFromRow, lineId);
    if (!line) return std::unexpected(line.error());
    // A missing line, a line an earlier row already named, and a line that no longer matches all
    // give the same conflict, rows counted from 1; nothing has been written yet at this point.
    if (!*line || !named.insert(lineId).second || !stillPairs(**line, row.amount, uncategorized))
      return Checked<Lines>(
          conflict(fmt::format("row {}: line {} can no longer be paired", i + 1, lineId)));
    // The entry memo is moved out because the read line is not used again.
    lines[i] = PairedLine{lineId, std::move((*line)->entryMemo)};
  }
  return Checked<Lines>(std::move(lines));
}

}  // namespace tallyfox::store
