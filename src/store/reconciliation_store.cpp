/*
 * Stores statement reconciliations and moves an account's journal lines through the recon_status
 * values uncleared, cleared and reconciled. The public methods get a connection or transaction
 * from db_ and pass it to the anonymous helpers. readReconciliation loads one row. readDetail adds
 * the candidate lines up to the statement date, the open lines after it, the cleared balance and
 * the statement's difference from it. Update rereads the reconciliation and runs applyClearedLines
 * inside one transaction, then reads the detail afresh; ToggleLineRecon flips a single line and
 * asks whyNotToggled when nothing changed.
 */
#include "store/reconciliation_store.h"

#include <fmt/format.h>

#include "store/account_store.h"
#include "store/journal_store.h"
#include "store/query.h"
#include "util/money.h"

namespace tallyfox::store {
namespace {

constexpr const char* kInsertReconciliation =
    "INSERT INTO reconciliations (account_id, statement_date, statement_bal) VALUES (?, ?, ?)";
// The column order here is the index order reconciliationFromRow reads (0 to 5), and the trailing
// space lets each WHERE clause be appended directly.
constexpr const char* kReconciliationColumns =
    "SELECT id, account_id, statement_date, statement_bal, reconciled_at, created_at "
    "FROM reconciliations ";
const std::string kSelectReconciliation = kReconciliationColumns + std::string("WHERE id = ?");
// Newest statement first; id DESC breaks ties on the same date so the reconciliation inserted
// later comes first.
const std::string kSelectAccountReconciliations =
    kReconciliationColumns +
    std::string("WHERE account_id = ? ORDER BY statement_date DESC, id DESC");
const std::string kSelectDatedReconciliations =
    kReconciliationColumns +
    std::string("WHERE statement_date >= ? AND statement_date <= ? ORDER BY statement_date, id");

// The open lines of an account with their entry's date and memo, by date; completed by a date
// test.
const std::string kSelectOpenLines =
    std::string("SELECT ") + kJournalLineColumns +
    ", je.date, je.memo FROM journal_lines jl "
    "JOIN journal_entries je ON je.id = jl.entry_id "
    "JOIN accounts a ON a.id = jl.account_id "
    "WHERE jl.account_id = ? AND jl.recon_status IN ('uncleared', 'cleared') AND ";
// Appended after the date test so candidate and later lines share one order: entry date, then
// entry id, then line id.
constexpr const char* kByDate = " ORDER BY je.date, je.id, jl.id";
// Candidate lines: what can still be cleared for a statement of this account and date.
const std::string kSelectCandidateLines = kSelectOpenLines + "je.date <= ?" + kByDate;
// What is still open after the statement date, for the next statement.
const std::string kSelectLaterLines = kSelectOpenLines + "je.date > ?" + kByDate;
// Holds only while kJournalLineColumns yields nine columns, so that je.date lands at index 9 and
// je.memo at 10.
constexpr int kEntryDateColumn = 9;  // after the kJournalLineColumns
// The raw balance the statement should show: cleared and reconciled lines up to its date.
constexpr const char* kSumClearedBalance =
    "SELECT COALESCE(SUM(jl.debit - jl.credit), 0) "
    "FROM journal_lines jl JOIN journal_entries je ON je.id = jl.entry_id "
    "WHERE jl.account_id = ? AND je.date <= ? AND jl.recon_status IN ('cleared', 'reconciled')";

// Resets the whole account, not just lines of one statement, so every open reconciliation of that
// account loses its ticks together.
constexpr const char* kResetClearedLines =
    "UPDATE journal_lines SET recon_status = 'uncleared' "
    "WHERE account_id = ? AND recon_status = 'cleared'";
// The account_id test makes a line id from another account change nothing, and reconciled lines
// are left alone; either case is skipped without an error.
constexpr const char* kClearLine =
    "UPDATE journal_lines SET recon_status = 'cleared' "
    "WHERE id = ? AND account_id = ? AND recon_status != 'reconciled'";
// Only what the statement covers: a line cleared for a later statement keeps its tick.
constexpr const char* kReconcileClearedLines =
    "UPDATE journal_lines SET recon_status = 'reconciled' "
    "WHERE account_id = ? AND recon_status = 'cleared' "
    "AND entry_id IN (SELECT id FROM journal_entries WHERE date <= ?)";
// Setting reconciled_at is what makes Update refuse this reconciliation from then on.
constexpr const char* kMarkFinalized =
    "UPDATE reconciliations SET reconciled_at = datetime('now') WHERE id = ?";

// Testing and flipping in one UPDATE leaves no gap between reading the status and writing it:
// cleared becomes uncleared, and any other non-reconciled status becomes cleared.
constexpr const char* kToggleLine =
    "UPDATE journal_lines SET recon_status = "
    "CASE recon_status WHEN 'cleared' THEN 'uncleared' ELSE 'cleared' END "
    "WHERE id = ? AND recon_status != 'reconciled'";
constexpr const char* kSelectLineStatus = "SELECT recon_status FROM journal_lines WHERE id = ?";

// Indices follow kReconciliationColumns.
model::Reconciliation reconciliationFromRow(const db::Statement& row) {
  return {.id = row.int64(0),
          .accountId = row.int64(1),
          .statementDate = row.text(2),
          .statementBal = row.int64(3),
          .reconciledAt = row.optionalText(4),
          .createdAt = row.text(5)};
}

Result<std::optional<model::Reconciliation>> readReconciliation(db::Connection& conn, int64_t id) {
  return selectOne(conn, kSelectReconciliation, reconciliationFromRow, id);
}

// journalLineFromRow reads the leading columns, and the entry's date and memo come from the two
// columns kSelectOpenLines appends.
model::ReconcileLine reconcileLineFromRow(const db::Statement& row) {
  return {.line = journalLineFromRow(row),
          .date = row.text(kEntryDateColumn),
          .entryMemo = row.text(kEntryDateColumn + 1)};
}

// COALESCE turns the SUM of no lines into 0, and valueOr covers a missing row. For example,
// cleared debits of 500 and a cleared credit of 200 give 300.
Result<int64_t> sumClearedBalance(db::Connection& conn, int64_t accountId,
                                  const std::string& statementDate) {
  return valueOr(selectOne(conn, kSumClearedBalance, firstInt64, accountId, statementDate), 0);
}

Result<model::ReconciliationDetail> readDetail(db::Connection& conn,
                                               model::Reconciliation reconciliation) {
  auto lines = selectAll(conn, kSelectCandidateLines, reconcileLineFromRow,
                         reconciliation.accountId, reconciliation.statementDate);
  if (!lines) return std::unexpected(lines.error());
  // The same open-line filter as the candidates, but with the entries dated strictly after the
  // statement.
  auto laterLines = selectAll(conn, kSelectLaterLines, reconcileLineFromRow,
                              reconciliation.accountId, reconciliation.statementDate);
  if (!laterLines) return std::unexpected(laterLines.error());
  auto cleared = sumClearedBalance(conn, reconciliation.accountId, reconciliation.statementDate);
  if (!cleared) return std::unexpected(cleared.error());
  // Two's-complement wrap: a statement balance near the 64-bit limits must not overflow.
  const auto difference = static_cast<int64_t>(static_cast<uint64_t>(reconciliation.statementBal) -
                                               static_cast<uint64_t>(*cleared));
  // The difference is statement minus cleared: a statement of 1000 with 300 cleared gives 700.
  // Finalizing in applyClearedLines demands that the two balances be equal.
  return model::ReconciliationDetail{std::move(reconciliation), std::move(*lines),
                                     std::move(*laterLines), *cleared, difference};
}

// The reconciliation `id` with its detail; none when it does not exist.
Result<std::optional<model::ReconciliationDetail>> readDetailOf(db::Connection& conn, int64_t id) {
  auto reconciliation = readReconciliation(conn, id);
  if (!reconciliation) return std::unexpected(reconciliation.error());
  // An absent reconciliation is not an error; GetDetail and Update pass the empty optional on.
  if (!*reconciliation) return std::nullopt;
  return readDetail(conn, std::move(**reconciliation));
}

// The line changes of an update, inside the caller's transaction: reset, clear, finalize.
Status applyClearedLines(db::Connection& conn, const model::Reconciliation& reconciliation,
                         const std::vector<int64_t>& clearedLineIds, bool finalize) {
  const int64_t accountId = reconciliation.accountId;
  // Resetting first makes clearedLineIds the complete cleared set afterwards, rather than
  // additions to earlier ticks.
  if (auto reset = execute(conn, kResetClearedLines, accountId); !reset) return reset;
  for (int64_t lineId : clearedLineIds) {
    if (auto cleared = execute(conn, kClearLine, lineId, accountId); !cleared) return cleared;
  }
  // Without finalize the lines are only left cleared, and no balance is checked.
  if (!finalize) return {};

  auto clearedBal = sumClearedBalance(conn, accountId, reconciliation.statementDate);
  if (!clearedBal) return std::unexpected(clearedBal.error());
  // An exact comparison made after this call's clears: a statement of 1000 against 990 cleared
  // fails, with both numbers in the message.
  if (*clearedBal != reconciliation.statementBal)
    return fail(
        fmt::format("cannot finalize: cleared balance ({}) does not match statement balance ({})",
                    *clearedBal, reconciliation.statementBal));
  // The balance and this update both stop at the statement date, so what gets reconciled is
  // exactly what was summed.
  if (auto reconciled =
          execute(conn, kReconcileClearedLines, accountId, reconciliation.statementDate);
      !reconciled)
    return reconciled;
  // Runs last, so reconciled_at is set only after the lines have been reconciled.
  return execute(conn, kMarkFinalized, reconciliation.id);
}

// The refusal for a toggle that changed no row: the line is reconciled or does not exist.
Error whyNotToggled(db::Connection& conn, int64_t lineId) {
  // The toggle changes any existing non-reconciled line, so an unchanged row means reconciled or
  // missing. Any status other than reconciled, or no row at all, gives the not-found message.
  auto status = selectOne(conn, kSelectLineStatus, firstText, lineId);
  if (!status) return status.error();
  if (*status == "reconciled") return Error{"cannot toggle reconciled line"};
  return Error{fmt::format("journal line {} not found", lineId)};
}

}  // namespace

Result<model::Reconciliation> ReconciliationStore::Create(int64_t accountId,
                                                          const std::string& statementDate,
                                                          int64_t statementBal) const {
  // The range is checked before any transaction is opened, so a bad amount never touches the
  // database.
  if (auto inRange = util::checkAmountInRange(statementBal, "statement_bal"); !inRange)
    return std::unexpected(inRange.error());
  return withTransaction(*db_, [&](db::Connection& conn) -> Result<model::Reconciliation> {
    // The account check runs in the same transaction as the insert.
    if (auto known = requireAccount(conn, accountId); !known) return std::unexpected(known.error());
    auto id = insert(conn, kInsertReconciliation, accountId, statementDate, statementBal);
    if (!id) return std::unexpected(id.error());
    // Read back so that the columns the INSERT does not set, such as created_at and reconciled_at,
    // come from the table.
    return requireFound(readReconciliation(conn, *id), "reconciliation not found after insert");
  });
}

Result<std::vector<model::Reconciliation>> ReconciliationStore::List(int64_t accountId) const {
  // Plain reads, with no transaction around them.
  return withConnection(*db_, [&](db::Connection& conn) {
    return selectAll(conn, kSelectAccountReconciliations, reconciliationFromRow, accountId);
  });
}

Result<std::vector<model::Reconciliation>> ReconciliationStore::ListDated(
    const std::string& from, const std::string& to) const {
  return withConnection(*db_, [&](db::Connection& conn) {
    return selectAll(conn, kSelectDatedReconciliations, reconciliationFromRow, from, to);
  });
}

Result<std::optional<model::ReconciliationDetail>> ReconciliationStore::GetDetail(
    int64_t id) const {
  return withConnection(*db_, [&](db::Connection& conn) { return readDetailOf(conn, id); });
}

Result<std::optional<model::ReconciliationDetail>> ReconciliationStore::Update(
    int64_t id, const std::vector<int64_t>& clearedLineIds, bool finalize) const {
  using Detail = std::optional<model::ReconciliationDetail>;
  return withConnection(*db_, [&](db::Connection& conn) -> Result<Detail> {
    // The row is read inside the write transaction so two finalizes cannot both pass the test.
    // False when there is no such reconciliation.
    auto applied = inTransaction(conn, [&]() -> Result<bool> {
      auto reconciliation = readReconciliation(conn, id);
      if (!reconciliation) return std::unexpected(reconciliation.error());
      if (!*reconciliation) return false;
      // A finalized reconciliation is refused even when finalize is false, because its lines can
      // no longer change.
      if ((*reconciliation)->reconciledAt) return fail("reconciliation already finalized");
      return andThen(applyClearedLines(conn, **reconciliation, clearedLineIds, finalize),
                     []() -> Result<bool> { return true; });
    });
    if (!applied) return std::unexpected(applied.error());
    if (!*applied) return std::nullopt;
    // The detail is read after the transaction, on the same connection, so it shows the committed
    // line states.
    return readDetailOf(conn, id);
  });
}

Result<model::JournalLine> ReconciliationStore::ToggleLineRecon(int64_t lineId) const {
  return withConnection(*db_, [&](db::Connection& conn) -> Result<model::JournalLine> {
    // change yields the number of rows affected, which is 0 or 1 here.
    auto toggled = change(conn, kToggleLine, lineId);
    if (!toggled) return std::unexpected(toggled.error());
    if (*toggled == 0) return std::unexpected(whyNotToggled(conn, lineId));
    // Reread so the returned line carries its new status.
    return requireFound(JournalStore::readLine(conn, lineId),
                        fmt::format("journal line {} not found", lineId));
  });
}

}  // namespace tallyfox::store
