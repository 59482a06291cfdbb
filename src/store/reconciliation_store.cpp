#include "store/reconciliation_store.h"

#include <fmt/format.h>

namespace tallyfox::store {
namespace {

constexpr const char* kInsertReconciliation =
    "INSERT INTO reconciliations (account_id, statement_date, statement_bal) VALUES (?, ?, ?)";
constexpr const char* kSelectReconciliation =
    "SELECT id, account_id, statement_date, statement_bal, reconciled_at, created_at "
    "FROM reconciliations WHERE id = ?";

// Candidate lines: what can still be cleared for a statement of this account and date.
constexpr const char* kSelectCandidateLines =
    "SELECT jl.id, jl.entry_id, jl.account_id, a.name, a.code, jl.debit, jl.credit, jl.memo, "
    "jl.recon_status "
    "FROM journal_lines jl "
    "JOIN journal_entries je ON je.id = jl.entry_id "
    "JOIN accounts a ON a.id = jl.account_id "
    "WHERE jl.account_id = ? AND je.date <= ? AND jl.recon_status IN ('uncleared', 'cleared') "
    "ORDER BY je.date, je.id, jl.id";
constexpr const char* kSelectLine =
    "SELECT jl.id, jl.entry_id, jl.account_id, a.name, a.code, jl.debit, jl.credit, jl.memo, "
    "jl.recon_status "
    "FROM journal_lines jl JOIN accounts a ON a.id = jl.account_id WHERE jl.id = ?";
// The raw balance the statement should show: cleared and reconciled lines up to its date.
constexpr const char* kSumClearedBalance =
    "SELECT COALESCE(SUM(jl.debit - jl.credit), 0) "
    "FROM journal_lines jl JOIN journal_entries je ON je.id = jl.entry_id "
    "WHERE jl.account_id = ? AND je.date <= ? AND jl.recon_status IN ('cleared', 'reconciled')";

constexpr const char* kResetClearedLines =
    "UPDATE journal_lines SET recon_status = 'uncleared' "
    "WHERE account_id = ? AND recon_status = 'cleared'";
constexpr const char* kClearLine =
    "UPDATE journal_lines SET recon_status = 'cleared' "
    "WHERE id = ? AND account_id = ? AND recon_status != 'reconciled'";
constexpr const char* kReconcileClearedLines =
    "UPDATE journal_lines SET recon_status = 'reconciled' "
    "WHERE account_id = ? AND recon_status = 'cleared'";
constexpr const char* kMarkFinalized =
    "UPDATE reconciliations SET reconciled_at = datetime('now') WHERE id = ?";

constexpr const char* kToggleLine =
    "UPDATE journal_lines SET recon_status = "
    "CASE recon_status WHEN 'cleared' THEN 'uncleared' ELSE 'cleared' END "
    "WHERE id = ? AND recon_status != 'reconciled'";
constexpr const char* kSelectLineStatus = "SELECT recon_status FROM journal_lines WHERE id = ?";

Result<std::optional<model::Reconciliation>> readReconciliation(db::Connection& conn, int64_t id) {
  auto stmt = conn.prepare(kSelectReconciliation);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->bindAll(id).step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::nullopt;
  return model::Reconciliation{stmt->int64(0), stmt->int64(1),        stmt->text(2),
                               stmt->int64(3), stmt->optionalText(4), stmt->text(5)};
}

model::JournalLine lineFromRow(const db::Statement& stmt) {
  return {stmt.int64(0), stmt.int64(1), stmt.int64(2), stmt.text(3), stmt.text(4),
          stmt.int64(5), stmt.int64(6), stmt.text(7),  stmt.text(8)};
}

Result<int64_t> sumClearedBalance(db::Connection& conn, int64_t accountId,
                                  const std::string& statementDate) {
  auto stmt = conn.prepare(kSumClearedBalance);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->bindAll(accountId, statementDate).step();
  if (!row) return std::unexpected(row.error());
  return stmt->int64(0);
}

Result<model::ReconciliationDetail> readDetail(db::Connection& conn, model::Reconciliation rec) {
  model::ReconciliationDetail detail;
  auto stmt = conn.prepare(kSelectCandidateLines);
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bindAll(rec.accountId, rec.statementDate);
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    detail.lines.push_back(lineFromRow(*stmt));
  }
  auto cleared = sumClearedBalance(conn, rec.accountId, rec.statementDate);
  if (!cleared) return std::unexpected(cleared.error());
  detail.clearedBal = *cleared;
  // Two's-complement wrap: a statement balance near the 64-bit limits must not overflow.
  detail.difference = static_cast<int64_t>(static_cast<uint64_t>(rec.statementBal) -
                                           static_cast<uint64_t>(*cleared));
  detail.reconciliation = std::move(rec);
  return detail;
}

template <class... Args>
Status runOn(db::Connection& conn, const char* sql, const Args&... args) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  return stmt->bindAll(args...).run();
}

// The line changes of an update, inside the caller's transaction: reset, clear, finalize.
Status applyClearedLines(db::Connection& conn, const model::Reconciliation& rec,
                         const std::vector<int64_t>& clearedLineIds, bool finalize) {
  if (auto reset = runOn(conn, kResetClearedLines, rec.accountId); !reset) return reset;
  for (int64_t lineId : clearedLineIds) {
    if (auto cleared = runOn(conn, kClearLine, lineId, rec.accountId); !cleared) return cleared;
  }
  if (!finalize) return {};

  auto clearedBal = sumClearedBalance(conn, rec.accountId, rec.statementDate);
  if (!clearedBal) return std::unexpected(clearedBal.error());
  if (*clearedBal != rec.statementBal)
    return fail(
        fmt::format("cannot finalize: cleared balance ({}) does not match statement balance ({})",
                    *clearedBal, rec.statementBal));
  if (auto reconciled = runOn(conn, kReconcileClearedLines, rec.accountId); !reconciled)
    return reconciled;
  return runOn(conn, kMarkFinalized, rec.id);
}

// The refusal for a toggle that changed no row: the line is reconciled or does not exist.
Error whyNotToggled(db::Connection& conn, int64_t lineId) {
  auto stmt = conn.prepare(kSelectLineStatus);
  if (!stmt) return stmt.error();
  auto row = stmt->bindAll(lineId).step();
  if (!row) return row.error();
  if (*row && stmt->text(0) == "reconciled") return Error{"cannot toggle reconciled line"};
  return Error{fmt::format("journal line {} not found", lineId)};
}

}  // namespace

Result<model::Reconciliation> ReconciliationStore::Create(int64_t accountId,
                                                          const std::string& statementDate,
                                                          int64_t statementBal) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto stmt = (*conn)->prepare(kInsertReconciliation);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto inserted = stmt->bindAll(accountId, statementDate, statementBal).run(); !inserted)
    return std::unexpected(inserted.error());
  auto created = readReconciliation(**conn, (*conn)->lastInsertId());
  if (!created) return std::unexpected(created.error());
  if (!*created) return fail("reconciliation not found after insert");
  return std::move(**created);
}

Result<std::optional<model::ReconciliationDetail>> ReconciliationStore::GetDetail(
    int64_t id) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto rec = readReconciliation(**conn, id);
  if (!rec) return std::unexpected(rec.error());
  if (!*rec) return std::nullopt;
  return readDetail(**conn, std::move(**rec));
}

Result<std::optional<model::ReconciliationDetail>> ReconciliationStore::Update(
    int64_t id, const std::vector<int64_t>& clearedLineIds, bool finalize) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  // The row is read inside the write transaction so two finalizes cannot both pass the test.
  auto tx = db::Transaction::begin(**conn);
  if (!tx) return std::unexpected(tx.error());
  auto rec = readReconciliation(**conn, id);
  if (!rec) return std::unexpected(rec.error());
  if (!*rec) return std::nullopt;
  if ((*rec)->reconciledAt) return fail("reconciliation already finalized");

  if (auto applied = applyClearedLines(**conn, **rec, clearedLineIds, finalize); !applied)
    return std::unexpected(applied.error());
  if (auto committed = tx->commit(); !committed) return std::unexpected(committed.error());

  auto updated = readReconciliation(**conn, id);
  if (!updated) return std::unexpected(updated.error());
  if (!*updated) return std::nullopt;
  return readDetail(**conn, std::move(**updated));
}

Result<model::JournalLine> ReconciliationStore::ToggleLineRecon(int64_t lineId) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  if (auto toggled = runOn(**conn, kToggleLine, lineId); !toggled)
    return std::unexpected(toggled.error());
  if ((*conn)->changes() == 0) return std::unexpected(whyNotToggled(**conn, lineId));

  auto stmt = (*conn)->prepare(kSelectLine);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->bindAll(lineId).step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return fail(fmt::format("journal line {} not found", lineId));
  return lineFromRow(*stmt);
}

}  // namespace tallyfox::store
