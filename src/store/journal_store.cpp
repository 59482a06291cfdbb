#include "store/journal_store.h"

#include <fmt/format.h>

#include "store/journal_rules.h"
#include "store/query.h"
#include "store/sql_parts.h"

namespace tallyfox::store {
namespace {

constexpr const char* kSelectEntries =
    "SELECT je.id, je.date, je.memo, je.source, je.ref_entry_id, je.created_at "
    "FROM journal_entries je";
constexpr const char* kNewestEntriesFirst = " ORDER BY je.date DESC, je.id DESC LIMIT ? OFFSET ?";
constexpr const char* kCountEntries = "SELECT COUNT(*) FROM journal_entries je";

constexpr const char* kSelectLines =
    "SELECT jl.id, jl.entry_id, jl.account_id, COALESCE(a.name, ''), COALESCE(a.code, ''), "
    "jl.debit, jl.credit, jl.memo, jl.recon_status "
    "FROM journal_lines jl LEFT JOIN accounts a ON a.id = jl.account_id";
const std::string kSelectEntryLines =
    std::string(kSelectLines) + " WHERE jl.entry_id = ? ORDER BY jl.id";
const std::string kSelectLine = std::string(kSelectLines) + " WHERE jl.id = ?";
const std::string kSelectEntry = std::string(kSelectEntries) + " WHERE je.id = ?";

constexpr const char* kInsertEntry =
    "INSERT INTO journal_entries (date, memo, source, ref_entry_id) VALUES (?, ?, ?, ?)";
constexpr const char* kInsertLine =
    "INSERT INTO journal_lines (entry_id, account_id, debit, credit, memo) VALUES (?, ?, ?, ?, ?)";
constexpr const char* kSelectEntryTotals =
    "SELECT COALESCE(SUM(debit), 0), COALESCE(SUM(credit), 0) "
    "FROM journal_lines WHERE entry_id = ?";

constexpr const char* kSelectPostable =
    "SELECT placeholder FROM accounts WHERE id = ? AND active = 1";
constexpr const char* kSelectAccountFlags = "SELECT active, placeholder FROM accounts WHERE id = ?";
constexpr const char* kMoveLine = "UPDATE journal_lines SET account_id = ? WHERE id = ?";

constexpr const char* kSelectLineState =
    "SELECT entry_id, recon_status FROM journal_lines WHERE id = ?";
constexpr const char* kSetLineAmounts =
    "UPDATE journal_lines SET debit = ?, credit = ? WHERE id = ?";

constexpr const char* kCountReconciledLines =
    "SELECT COUNT(*) FROM journal_lines WHERE entry_id = ? AND recon_status = 'reconciled'";
constexpr const char* kDeleteEntryLines = "DELETE FROM journal_lines WHERE entry_id = ?";
constexpr const char* kDeleteEntry = "DELETE FROM journal_entries WHERE id = ?";

model::JournalEntry entryFromRow(const db::Statement& row) {
  model::JournalEntry entry;
  entry.id = row.int64(0);
  entry.date = row.text(1);
  entry.memo = row.text(2);
  entry.source = row.text(3);
  entry.refEntryId = row.optionalInt64(4);
  entry.createdAt = row.text(5);
  return entry;
}

model::JournalLine lineFromRow(const db::Statement& row) {
  return {row.int64(0), row.int64(1), row.int64(2), row.text(3), row.text(4),
          row.int64(5), row.int64(6), row.text(7),  row.text(8)};
}

Result<std::vector<model::JournalLine>> selectEntryLines(db::Connection& conn, int64_t entryId) {
  auto stmt = conn.prepare(kSelectEntryLines);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bindAll(entryId);
  return collect(*stmt, lineFromRow);
}

// Each line's account must exist, be active and not be a placeholder, tested in order.
Status checkPostable(db::Connection& conn, std::span<const model::CreateJournalLineRequest> lines) {
  for (const auto& line : lines) {
    auto placeholder = selectInt(conn, kSelectPostable, line.accountId);
    if (!placeholder) return std::unexpected(placeholder.error());
    if (!*placeholder) return fail(fmt::format("account {} not found or inactive", line.accountId));
    if (**placeholder != 0)
      return fail(fmt::format(
          "account {} is a placeholder (category header) and cannot be posted to", line.accountId));
  }
  return {};
}

// A line may move only to an existing, active, non-placeholder account.
Status checkMoveTarget(db::Connection& conn, int64_t accountId) {
  auto flags = conn.prepare(kSelectAccountFlags);
  if (!flags) return std::unexpected(flags.error());
  auto found = flags->bindAll(accountId).step();
  if (!found) return std::unexpected(found.error());
  if (!*found) return fail(fmt::format("account {} not found", accountId));
  if (flags->int64(0) == 0) return fail("target account is not active");
  if (flags->int64(1) != 0) return fail("target account is a placeholder");
  return {};
}

// Sets the present date and memo of entry `id` with one statement.
Status updateHeader(db::Connection& conn, int64_t id,
                    const model::UpdateJournalEntryRequest& request) {
  SqlParts assignments;
  if (request.date) assignments.add("date = ?", {*request.date});
  if (request.memo) assignments.add("memo = ?", {*request.memo});
  if (assignments.empty()) return {};
  auto stmt =
      conn.prepare("UPDATE journal_entries SET " + assignments.joined(", ") + " WHERE id = ?");
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bind(assignments.bindTo(*stmt), id);
  if (auto ran = stmt->run(); !ran) return ran;
  if (conn.changes() == 0) return fail(fmt::format("journal entry {} not found", id));
  return {};
}

// A listed line must have valid amounts, exist, belong to the entry and not be reconciled.
Status checkEditableLine(db::Connection& conn, int64_t entryId,
                         const model::UpdateJournalLineRequest& line) {
  if (auto valid = checkLineAmounts(line.debit, line.credit); !valid) return valid;
  auto stmt = conn.prepare(kSelectLineState);
  if (!stmt) return std::unexpected(stmt.error());
  auto found = stmt->bindAll(line.id).step();
  if (!found) return std::unexpected(found.error());
  if (!*found) return fail(fmt::format("journal line {} not found", line.id));
  if (stmt->int64(0) != entryId)
    return fail(fmt::format("journal line {} does not belong to entry {}", line.id, entryId));
  if (stmt->text(1) == model::kStatusReconciled)
    return fail(fmt::format("cannot edit reconciled line {}", line.id));
  return {};
}

// Tests every listed line before changing any, sets the amounts, then requires the
// whole entry to balance.
Status updateLineAmounts(db::Connection& conn, int64_t entryId,
                         std::span<const model::UpdateJournalLineRequest> lines) {
  for (const auto& line : lines) {
    if (auto editable = checkEditableLine(conn, entryId, line); !editable) return editable;
  }
  for (const auto& line : lines) {
    if (auto set = change(conn, kSetLineAmounts, line.debit, line.credit, line.id); !set)
      return std::unexpected(set.error());
  }
  auto totals = JournalStore::totalsInTx(conn, entryId);
  if (!totals) return std::unexpected(totals.error());
  if (totals->debits != totals->credits)
    return fail(fmt::format("entry would not balance: debits={} credits={}", totals->debits,
                            totals->credits));
  return {};
}

// Reads the entry a writer just changed, inside its transaction, then commits.
Result<model::JournalEntry> commitAndRead(db::Connection& conn, db::Transaction& tx, int64_t id) {
  auto entry = JournalStore::readEntry(conn, id);
  if (!entry) return std::unexpected(entry.error());
  if (!*entry) return fail(fmt::format("journal entry {} not found", id));
  if (auto committed = tx.commit(); !committed) return std::unexpected(committed.error());
  return std::move(**entry);
}

}  // namespace

Result<int64_t> JournalStore::insertEntryInTx(db::Connection& conn, const EntryHeader& header) {
  auto stmt = conn.prepare(kInsertEntry);
  if (!stmt) return std::unexpected(stmt.error());
  auto inserted = stmt->bindAll(header.date, header.memo, header.source, header.refEntryId).run();
  if (!inserted) return std::unexpected(inserted.error());
  return conn.lastInsertId();
}

Result<int64_t> JournalStore::insertLineInTx(db::Connection& conn, int64_t entryId,
                                             const model::CreateJournalLineRequest& line) {
  auto stmt = conn.prepare(kInsertLine);
  if (!stmt) return std::unexpected(stmt.error());
  auto inserted = stmt->bindAll(entryId, line.accountId, line.debit, line.credit, line.memo).run();
  if (!inserted) return std::unexpected(inserted.error());
  return conn.lastInsertId();
}

Result<CreatedEntry> JournalStore::createInTx(
    db::Connection& conn, const EntryHeader& header,
    std::span<const model::CreateJournalLineRequest> lines) {
  auto entryId = insertEntryInTx(conn, header);
  if (!entryId) return std::unexpected(entryId.error());
  CreatedEntry created{*entryId, {}};
  for (const auto& line : lines) {
    auto lineId = insertLineInTx(conn, *entryId, line);
    if (!lineId) return std::unexpected(lineId.error());
    created.lineIds.push_back(*lineId);
  }
  return created;
}

Result<EntryTotals> JournalStore::totalsInTx(db::Connection& conn, int64_t entryId) {
  auto stmt = conn.prepare(kSelectEntryTotals);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->bindAll(entryId).step();
  if (!row) return std::unexpected(row.error());
  return EntryTotals{stmt->int64(0), stmt->int64(1)};
}

Result<std::optional<model::JournalEntry>> JournalStore::readEntry(db::Connection& conn,
                                                                   int64_t id) {
  auto stmt = conn.prepare(kSelectEntry);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->bindAll(id).step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::nullopt;
  auto entry = entryFromRow(*stmt);
  auto lines = selectEntryLines(conn, id);
  if (!lines) return std::unexpected(lines.error());
  entry.lines = std::move(*lines);
  return entry;
}

Result<std::optional<model::JournalLine>> JournalStore::readLine(db::Connection& conn,
                                                                 int64_t lineId) {
  auto stmt = conn.prepare(kSelectLine);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->bindAll(lineId).step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::nullopt;
  return lineFromRow(*stmt);
}

Result<JournalPage> JournalStore::List(const JournalQuery& query) const {
  SqlParts filter;
  if (!query.from.empty()) filter.add("je.date >= ?", {query.from});
  if (!query.to.empty()) filter.add("je.date <= ?", {query.to});
  if (query.accountId > 0)
    filter.add("je.id IN (SELECT entry_id FROM journal_lines WHERE account_id = ?)",
               {query.accountId});

  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  // One snapshot, so the total and the page agree.
  auto snapshot = db::Transaction::begin(**conn, db::Transaction::Mode::kDeferred);
  if (!snapshot) return std::unexpected(snapshot.error());

  auto count = (*conn)->prepare(kCountEntries + filter.where());
  if (!count) return std::unexpected(count.error());
  filter.bindTo(*count);
  auto counted = count->step();
  if (!counted) return std::unexpected(counted.error());
  JournalPage page{{}, count->int64(0)};

  auto select = (*conn)->prepare(kSelectEntries + filter.where() + kNewestEntriesFirst);
  if (!select) return std::unexpected(select.error());
  int next = filter.bindTo(*select);
  select->bind(next, query.page.perPage).bind(next + 1, query.page.offset());
  auto entries = collect(*select, entryFromRow);
  if (!entries) return std::unexpected(entries.error());
  for (auto& entry : *entries) {
    auto lines = selectEntryLines(**conn, entry.id);
    if (!lines) return std::unexpected(lines.error());
    entry.lines = std::move(*lines);
  }
  page.entries = std::move(*entries);
  return page;
}

Result<std::optional<model::JournalEntry>> JournalStore::Get(int64_t id) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  return readEntry(**conn, id);
}

Result<model::JournalEntry> JournalStore::Create(
    const model::CreateJournalEntryRequest& request) const {
  if (auto valid = checkNewLines(request.lines); !valid) return std::unexpected(valid.error());
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto tx = db::Transaction::begin(**conn);
  if (!tx) return std::unexpected(tx.error());

  if (auto postable = checkPostable(**conn, request.lines); !postable)
    return std::unexpected(postable.error());
  auto created = createInTx(
      **conn, {request.date, request.memo, model::kSourceManual, std::nullopt}, request.lines);
  if (!created) return std::unexpected(created.error());
  auto totals = totalsInTx(**conn, created->entryId);
  if (!totals) return std::unexpected(totals.error());
  if (totals->debits != totals->credits)
    return fail(
        fmt::format("balance check failed: debits={} credits={}", totals->debits, totals->credits));
  return commitAndRead(**conn, *tx, created->entryId);
}

Result<std::optional<model::JournalEntry>> JournalStore::Update(
    int64_t id, const model::UpdateJournalEntryRequest& request) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto tx = db::Transaction::begin(**conn);
  if (!tx) return std::unexpected(tx.error());

  if (auto header = updateHeader(**conn, id, request); !header)
    return std::unexpected(header.error());
  if (!request.lines.empty()) {
    if (auto amounts = updateLineAmounts(**conn, id, request.lines); !amounts)
      return std::unexpected(amounts.error());
  }
  auto entry = readEntry(**conn, id);
  if (!entry || !*entry) return entry;
  if (auto committed = tx->commit(); !committed) return std::unexpected(committed.error());
  return entry;
}

Result<model::JournalEntry> JournalStore::Reverse(int64_t id) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto tx = db::Transaction::begin(**conn);
  if (!tx) return std::unexpected(tx.error());

  auto original = readEntry(**conn, id);
  if (!original) return std::unexpected(original.error());
  if (!*original) return fail(fmt::format("journal entry {} not found", id));
  std::vector<model::CreateJournalLineRequest> swapped;
  for (const auto& line : (*original)->lines)
    swapped.push_back({line.accountId, line.credit, line.debit, line.memo});
  EntryHeader header{(*original)->date, fmt::format("Reversal of #{}: {}", id, (*original)->memo),
                     model::kSourceReversal, id};
  auto created = createInTx(**conn, header, swapped);
  if (!created) return std::unexpected(created.error());
  return commitAndRead(**conn, *tx, created->entryId);
}

Status JournalStore::Delete(int64_t id) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto tx = db::Transaction::begin(**conn);
  if (!tx) return std::unexpected(tx.error());

  auto reconciled = selectInt(**conn, kCountReconciledLines, id);
  if (!reconciled) return std::unexpected(reconciled.error());
  if (reconciled->value_or(0) > 0) return fail("cannot delete entry with reconciled lines");
  if (auto lines = change(**conn, kDeleteEntryLines, id); !lines)
    return std::unexpected(lines.error());
  auto entries = change(**conn, kDeleteEntry, id);
  if (!entries) return std::unexpected(entries.error());
  if (*entries == 0) return fail(fmt::format("journal entry {} not found", id));
  return tx->commit();
}

Status JournalStore::UpdateLineAccount(int64_t lineId, int64_t accountId) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  if (auto target = checkMoveTarget(**conn, accountId); !target) return target;
  auto moved = change(**conn, kMoveLine, accountId, lineId);
  if (!moved) return std::unexpected(moved.error());
  if (*moved == 0) return fail(fmt::format("journal line {} not found", lineId));
  return {};
}

}  // namespace tallyfox::store
