/*
 * Reads and writes journal entries through SQL on one book's database. A read builds each entry
 * from one entry row, which carries its first reversal's id, plus one query for its lines. Each
 * public writer runs its checks and writes inside withTransaction, so an error leaves nothing
 * written. The static *InTransaction helpers do bare inserts, moves and deletes on a caller's
 * connection; Create and Reverse build on them, adding account, balance and reversal checks.
 * Entries link to their reversal through ref_entry_id, which Reverse and Delete both consult.
 */
#include "store/journal_store.h"

#include <fmt/format.h>

#include <functional>

#include "store/account_store.h"
#include "store/journal_rules.h"
#include "store/query.h"
#include "store/sql_parts.h"

namespace tallyfox::store {
namespace {

// Each entry with its first reversal; one pass over the entries finds them all.
constexpr const char* kSelectEntries =
    "SELECT je.id, je.date, je.memo, je.source, je.ref_entry_id, je.created_at, rv.first_id "
    "FROM journal_entries je LEFT JOIN (SELECT ref_entry_id, MIN(id) AS first_id "
    "FROM journal_entries WHERE ref_entry_id IS NOT NULL GROUP BY ref_entry_id) rv "
    "ON rv.ref_entry_id = je.id";
// Newest date first, with the id breaking ties within a date so pages do not overlap; limit and
// offset bind after the filter's values.
constexpr const char* kNewestEntriesFirst = " ORDER BY je.date DESC, je.id DESC LIMIT ? OFFSET ?";
constexpr const char* kCountEntries = "SELECT COUNT(*) FROM journal_entries je";

// The left join keeps a line whose account row is absent; kJournalLineColumns turns that account's
// name and code into empty strings.
const std::string kSelectLines =
    std::string("SELECT ") + kJournalLineColumns +
    " FROM journal_lines jl LEFT JOIN accounts a ON a.id = jl.account_id";
const std::string kSelectEntryLines = kSelectLines + " WHERE jl.entry_id = ? ORDER BY jl.id";
const std::string kSelectLine = kSelectLines + " WHERE jl.id = ?";
const std::string kSelectEntry = std::string(kSelectEntries) + " WHERE je.id = ?";

constexpr const char* kInsertEntry =
    "INSERT INTO journal_entries (date, memo, source, ref_entry_id) VALUES (?, ?, ?, ?)";
constexpr const char* kInsertLine =
    "INSERT INTO journal_lines (entry_id, account_id, debit, credit, memo) VALUES (?, ?, ?, ?, ?)";
// COALESCE makes an entry with no lines total 0 and 0, which the balance check accepts.
constexpr const char* kSelectEntryTotals =
    "SELECT COALESCE(SUM(debit), 0), COALESCE(SUM(credit), 0) "
    "FROM journal_lines WHERE entry_id = ?";

constexpr const char* kMoveLine = "UPDATE journal_lines SET account_id = ? WHERE id = ?";

constexpr const char* kSetLineAmounts =
    "UPDATE journal_lines SET debit = ?, credit = ? WHERE id = ?";

// MIN over no rows still yields one NULL row; HAVING drops it so selectOne returns nullopt when
// nothing refers to the entry.
constexpr const char* kSelectFirstReversal =
    "SELECT MIN(id) FROM journal_entries WHERE ref_entry_id = ? HAVING MIN(id) IS NOT NULL";
constexpr const char* kCountReconciledLines =
    "SELECT COUNT(*) FROM journal_lines WHERE entry_id = ? AND recon_status = 'reconciled'";
// The import's record of a row outlives the row's entry, so the same statement row is still
// found a duplicate when imported again.
constexpr const char* kUnlinkImportedLines =
    "UPDATE import_hashes SET journal_line_id = NULL "
    "WHERE journal_line_id IN (SELECT id FROM journal_lines WHERE entry_id = ?)";
constexpr const char* kDeleteEntryLines = "DELETE FROM journal_lines WHERE entry_id = ?";
constexpr const char* kDeleteEntry = "DELETE FROM journal_entries WHERE id = ?";

// Posting gives a missing and an inactive account the same message, while a move tells them apart.
constexpr Refusals kPostingRefusals{
    .missing = "account {} not found or inactive",
    .inactive = "account {} not found or inactive",
    .placeholder = "account {} is a placeholder (category header) and cannot be posted to"};
constexpr Refusals kMoveRefusals{.missing = "account {} not found",
                                 .inactive = "target account is not active",
                                 .placeholder = "target account is a placeholder"};

// The entry of a row of kSelectEntries, its lines read on `conn`.
Result<model::JournalEntry> readEntryRow(db::Connection& conn, const db::Statement& row) {
  // Column 6 (rv.first_id) is read ahead of the empty line list and of column 5 (created_at),
  // following the aggregate's member order.
  model::JournalEntry entry{row.int64(0),         row.text(1),          row.text(2), row.text(3),
                            row.optionalInt64(4), row.optionalInt64(6), {},          row.text(5)};
  // One further query per entry, on the same connection, so a reader inside a transaction sees
  // that transaction's writes.
  auto lines = selectAll(conn, kSelectEntryLines, journalLineFromRow, entry.id);
  if (!lines) return std::unexpected(lines.error());
  entry.lines = std::move(*lines);
  return entry;
}

// Sets the present date and memo of entry `id` with one statement.
Status updateHeader(db::Connection& conn, int64_t id,
                    const model::UpdateJournalEntryRequest& request) {
  // Only the fields the request carries join the SET list, each with its bound value, and the id
  // binds last.
  SqlParts assignments;
  if (request.date) assignments.add("date = ?", {*request.date});
  if (request.memo) assignments.add("memo = ?", {*request.memo});
  // With no fields to set, no statement runs and the id is not checked here.
  if (assignments.empty()) return {};
  return changeOrFail(conn,
                      "UPDATE journal_entries SET " + assignments.joined(", ") + " WHERE id = ?",
                      fmt::format("journal entry {} not found", id), assignments, id);
}

// A listed line must have valid amounts, exist, belong to the entry and not be reconciled.
Status checkEditableLine(db::Connection& conn, int64_t entryId,
                         const model::UpdateJournalLineRequest& line) {
  // Amount rules come first, so a malformed line is refused without reading the database.
  if (auto valid = checkLineAmounts(line.debit, line.credit); !valid) return valid;
  auto stored = requireFound(JournalStore::readLine(conn, line.id),
                             fmt::format("journal line {} not found", line.id));
  if (!stored) return std::unexpected(stored.error());
  if (stored->entryId != entryId)
    return fail(fmt::format("journal line {} does not belong to entry {}", line.id, entryId));
  // One reconciled line among those listed refuses the whole edit.
  if (stored->reconStatus == model::kStatusReconciled)
    return fail(fmt::format("cannot edit reconciled line {}", line.id));
  return {};
}

// Tests every listed line before changing any, sets the amounts, then requires the
// whole entry to balance.
Status updateLineAmounts(db::Connection& conn, int64_t entryId,
                         std::span<const model::UpdateJournalLineRequest> lines) {
  // Every listed line is validated before the first UPDATE, so a refusal comes before any amount
  // changes.
  for (size_t i = 0; i < lines.size(); ++i) {
    // The index in the message is the line's position in the request, not its id.
    if (auto inRange = checkLineLimits(i, lines[i].debit, lines[i].credit); !inRange)
      return inRange;
    if (auto editable = checkEditableLine(conn, entryId, lines[i]); !editable) return editable;
  }
  for (const auto& line : lines) {
    if (auto set = execute(conn, kSetLineAmounts, line.debit, line.credit, line.id); !set)
      return set;
  }
  // Balance is tested on the stored totals after the writes, so unlisted lines count too: changing
  // only the 100 debit of a 100/100 entry to 120 fails with debits=120 credits=100.
  return JournalStore::checkBalancedInTransaction(conn, entryId, "entry would not balance");
}

// The entry a writer just changed, read inside its transaction.
Result<model::JournalEntry> readWritten(db::Connection& conn, int64_t id) {
  // An entry missing right after its own write is an error here, not nullopt.
  return requireFound(JournalStore::readEntry(conn, id),
                      fmt::format("journal entry {} not found", id));
}

}  // namespace

// Positions follow kJournalLineColumns: id, entry id, account id, account name, account code,
// debit, credit, memo, reconciliation status.
model::JournalLine journalLineFromRow(const db::Statement& row) {
  return {row.int64(0), row.int64(1), row.int64(2), row.text(3), row.text(4),
          row.int64(5), row.int64(6), row.text(7),  row.text(8)};
}

Result<int64_t> JournalStore::insertLineInTransaction(db::Connection& conn, int64_t entryId,
                                                      const model::CreateJournalLineRequest& line) {
  // No status column is written, so the table's default applies.
  return insert(conn, kInsertLine, entryId, line.accountId, line.debit, line.credit, line.memo);
}

Result<CreatedEntry> JournalStore::createInTransaction(
    db::Connection& conn, const EntryHeader& header,
    std::span<const model::CreateJournalLineRequest> lines) {
  auto entryId =
      insert(conn, kInsertEntry, header.date, header.memo, header.source, header.refEntryId);
  if (!entryId) return std::unexpected(entryId.error());
  CreatedEntry created{*entryId, {}};
  for (const auto& line : lines) {
    auto lineId = insertLineInTransaction(conn, *entryId, line);
    if (!lineId) return std::unexpected(lineId.error());
    // Line ids are collected in input order, so callers can match each id to the request line it
    // came from.
    created.lineIds.push_back(*lineId);
  }
  return created;
}

Status JournalStore::checkBalancedInTransaction(db::Connection& conn, int64_t entryId,
                                                std::string_view refusal) {
  auto read = [](const db::Statement& row) { return std::pair(row.int64(0), row.int64(1)); };
  auto totals =
      valueOr(selectOne(conn, kSelectEntryTotals, read, entryId), std::pair<int64_t, int64_t>());
  if (!totals) return std::unexpected(totals.error());
  const auto [debits, credits] = *totals;
  if (debits != credits)
    return fail(fmt::format("{}: debits={} credits={}", refusal, debits, credits));
  return {};
}

Result<std::optional<model::JournalEntry>> JournalStore::readEntry(db::Connection& conn,
                                                                   int64_t id) {
  return selectOne(conn, kSelectEntry, std::bind_front(readEntryRow, std::ref(conn)), id);
}

Result<std::optional<model::JournalLine>> JournalStore::readLine(db::Connection& conn,
                                                                 int64_t lineId) {
  return selectOne(conn, kSelectLine, journalLineFromRow, lineId);
}

Result<JournalPage> JournalStore::List(const JournalQuery& query) const {
  // Empty dates and a non-positive account id add no condition.
  SqlParts filter;
  if (!query.from.empty()) filter.add("je.date >= ?", {query.from});
  if (!query.to.empty()) filter.add("je.date <= ?", {query.to});
  // A subquery rather than a join, so an entry with several lines on the account is counted and
  // listed once.
  if (query.accountId > 0)
    filter.add("je.id IN (SELECT entry_id FROM journal_lines WHERE account_id = ?)",
               {query.accountId});

  auto readPage = [&](db::Connection& conn) -> Result<JournalPage> {
    // The count uses the same WHERE and bindings as the page, so total matches the unpaged list; a
    // missing row counts as 0.
    auto count = valueOr(selectOne(conn, kCountEntries + filter.where(), firstInt64, filter), 0);
    if (!count) return std::unexpected(count.error());
    auto entries = selectAll(conn, kSelectEntries + filter.where() + kNewestEntriesFirst,
                             std::bind_front(readEntryRow, std::ref(conn)), filter,
                             query.page.perPage, query.page.offset());
    if (!entries) return std::unexpected(entries.error());
    return JournalPage{std::move(*entries), *count};
  };
  // One snapshot, so the total and the page agree.
  return withTransaction(*db_, readPage, db::Transaction::Mode::kDeferred);
}

Result<std::optional<model::JournalEntry>> JournalStore::Get(int64_t id) const {
  return withConnection(*db_, [&](db::Connection& conn) { return readEntry(conn, id); });
}

Result<model::JournalEntry> JournalStore::Create(
    const model::CreateJournalEntryRequest& request) const {
  // Shape, limits and balance are checked before a transaction opens, so a malformed request never
  // reaches the database.
  if (auto valid = checkNewLines(request.lines); !valid) return std::unexpected(valid.error());
  return withTransaction(*db_, [&](db::Connection& conn) -> Result<model::JournalEntry> {
    for (const auto& line : request.lines) {
      // The first line whose account is missing, inactive or a placeholder decides the error.
      if (auto postable = requirePostable(conn, line.accountId, kPostingRefusals); !postable)
        return std::unexpected(postable.error());
    }
    auto created = createInTransaction(
        conn, {request.date, request.memo, model::kSourceManual, std::nullopt}, request.lines);
    if (!created) return std::unexpected(created.error());
    // The stored totals are summed again after the inserts, although checkNewLines has already
    // balanced the request.
    if (auto balanced = checkBalancedInTransaction(conn, created->entryId, "balance check failed");
        !balanced)
      return std::unexpected(balanced.error());
    return readWritten(conn, created->entryId);
  });
}

Result<std::optional<model::JournalEntry>> JournalStore::Update(
    int64_t id, const model::UpdateJournalEntryRequest& request) const {
  return withTransaction(
      *db_, [&](db::Connection& conn) -> Result<std::optional<model::JournalEntry>> {
        // The header is written before the lines; a failure in either returns an error from inside
        // the transaction.
        if (auto header = updateHeader(conn, id, request); !header)
          return std::unexpected(header.error());
        // An empty line list leaves every amount as stored and skips the balance test.
        if (!request.lines.empty()) {
          if (auto amounts = updateLineAmounts(conn, id, request.lines); !amounts)
            return std::unexpected(amounts.error());
        }
        // readEntry rather than readWritten, so a missing id gives nullopt when no header field
        // was set and no line was listed.
        return readEntry(conn, id);
      });
}

Result<Checked<model::JournalEntry>> JournalStore::Reverse(int64_t id) const {
  using Reversal = Checked<model::JournalEntry>;
  return withTransaction(*db_, [&](db::Connection& conn) -> Result<Reversal> {
    auto original = readWritten(conn, id);
    if (!original) return std::unexpected(original.error());
    // A second reversal would undo the first, and reversing a reversal re-posts its original.
    if (original->source == model::kSourceReversal || original->refEntryId)
      return Reversal(conflict(fmt::format("entry {} is a reversal", id)));
    // reversedBy holds the lowest id among the entries referring to this one, as the
    // kSelectEntries join computes it.
    if (original->reversedBy)
      return Reversal(conflict(
          fmt::format("entry {} was already reversed by entry {}", id, *original->reversedBy)));
    std::vector<model::CreateJournalLineRequest> swapped;
    // Each line is copied with its debit and credit swapped and with its account and memo kept: a
    // debit of 250 becomes a credit of 250, so the copy balances whenever the original does.
    for (const auto& line : original->lines)
      swapped.push_back({line.accountId, line.credit, line.debit, line.memo});
    // The reversal keeps the original's date and refers back to it by id, which makes a later
    // Delete of the original a conflict.
    EntryHeader header{original->date, fmt::format("Reversal of #{}: {}", id, original->memo),
                       model::kSourceReversal, id};
    // No account or balance test runs here; an account that has since become inactive still
    // receives its reversal line.
    auto created = createInTransaction(conn, header, swapped);
    if (!created) return std::unexpected(created.error());
    auto reversal = readWritten(conn, created->entryId);
    if (!reversal) return std::unexpected(reversal.error());
    return Reversal(std::move(*reversal));
  });
}

Result<Checked<void>> JournalStore::Delete(int64_t id) const {
  return withTransaction(*db_, [&](db::Connection& conn) -> Result<Checked<void>> {
    auto reconciled = selectOne(conn, kCountReconciledLines, firstInt64, id);
    if (!reconciled) return std::unexpected(reconciled.error());
    // value_or(0) treats an absent count row as no reconciled lines.
    if (reconciled->value_or(0) > 0) return fail("cannot delete entry with reconciled lines");
    auto reversal = selectOne(conn, kSelectFirstReversal, firstInt64, id);
    if (!reversal) return std::unexpected(reversal.error());
    // A referring reversal is returned as a conflict, not as a plain failure.
    if (*reversal)
      return Checked<void>(conflict(fmt::format(
          "entry {} was reversed by entry {}; delete the reversal first", id, **reversal)));
    // This must run while the lines still exist, because its subquery finds the linked records
    // through the entry's lines.
    if (auto unlinked = execute(conn, kUnlinkImportedLines, id); !unlinked)
      return std::unexpected(unlinked.error());
    if (auto lines = execute(conn, kDeleteEntryLines, id); !lines)
      return std::unexpected(lines.error());
    // For an unknown id the earlier statements matched nothing, and this is the step that fails
    // with not found.
    if (auto entry =
            changeOrFail(conn, kDeleteEntry, fmt::format("journal entry {} not found", id), id);
        !entry)
      return std::unexpected(entry.error());
    return Checked<void>();
  });
}

Status JournalStore::moveLineInTransaction(db::Connection& conn, int64_t lineId,
                                           int64_t accountId) {
  // The target account is not tested here; the caller must check that it can be posted to.
  return execute(conn, kMoveLine, accountId, lineId);
}

Status JournalStore::deleteEntryInTransaction(db::Connection& conn, int64_t entryId) {
  // Unlike Delete, this tests nothing for reconciliation or reversals and leaves import records
  // linked; the caller owns those rules.
  if (auto lines = execute(conn, kDeleteEntryLines, entryId); !lines) return lines;
  return execute(conn, kDeleteEntry, entryId);
}

Status JournalStore::UpdateLineAccount(int64_t lineId, int64_t accountId) const {
  return withConnection(*db_, [&](db::Connection& conn) -> Status {
    // The account test and the move run on one connection but outside a transaction.
    if (auto target = requirePostable(conn, accountId, kMoveRefusals); !target) return target;
    return changeOrFail(conn, kMoveLine, fmt::format("journal line {} not found", lineId),
                        accountId, lineId);
  });
}

}  // namespace tallyfox::store
