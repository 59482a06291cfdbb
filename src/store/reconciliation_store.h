// Statement reconciliation: opening one, clearing lines against it, finalizing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "model/reconciliation.h"
#include "util/result.h"

namespace tallyfox::store {

// Reconciliations of one book and the cleared state of its journal lines. The cleared state
// lives on the lines, per account, so open reconciliations of one account share it. Lines
// go "uncleared" <-> "cleared" -> "reconciled"; nothing turns a reconciled line back.
// Thread-safe; borrows the book handle.
class ReconciliationStore {
 public:
  explicit ReconciliationStore(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

  // Opens a reconciliation; the values are stored as given. Fails "account %d not found"
  // for an account that does not exist.
  Result<model::Reconciliation> Create(int64_t accountId, const std::string& statementDate,
                                       int64_t statementBal) const;

  // The account's reconciliations, open and finalized, newest statement date first, then the
  // later-opened first; none for an account that has none or does not exist.
  Result<std::vector<model::Reconciliation>> List(int64_t accountId) const;

  // Every account's reconciliations, open and finalized, whose statement date lies from `from`
  // to `to` (both included), by statement date, then in the order opened.
  Result<std::vector<model::Reconciliation>> ListDated(const std::string& from,
                                                       const std::string& to) const;

  // The reconciliation with its candidate lines, the open lines dated after its statement,
  // and its balances; none when absent.
  Result<std::optional<model::ReconciliationDetail>> GetDetail(int64_t id) const;

  // In one transaction: resets every cleared line of the account, clears the listed lines
  // that are on the account and not reconciled (others are skipped), and when `finalize`
  // is set turns the cleared lines into reconciled ones, provided the cleared balance up to
  // the statement date equals the statement balance; cleared lines dated after the statement
  // stay cleared. Any failure leaves the book as it
  // was. None when the reconciliation is absent; an error when it is already finalized.
  Result<std::optional<model::ReconciliationDetail>> Update(
      int64_t id, const std::vector<int64_t>& clearedLineIds, bool finalize) const;

  // Flips one line between "uncleared" and "cleared" in a single statement, so a line
  // finalized meanwhile is never turned back; refuses reconciled and missing lines.
  Result<model::JournalLine> ToggleLineRecon(int64_t lineId) const;

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace tallyfox::store
