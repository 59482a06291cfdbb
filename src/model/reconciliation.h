// API records of statement reconciliation and the journal lines it clears, with their JSON.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/journal.h"
#include "util/result.h"

namespace tallyfox::model {

// One statement reconciliation of an account. Balances are raw (debits minus credits,
// whatever the account type), so a card statement that shows an amount owed is negative.
struct Reconciliation {
  int64_t id = 0;
  int64_t accountId = 0;
  std::string statementDate;  // YYYY-MM-DD
  int64_t statementBal = 0;
  std::optional<std::string>
      reconciledAt;  // as stored (UTC "YYYY-MM-DD HH:MM:SS"); none while open
  std::string createdAt;
};

// A line as the reconcile screen ticks it: with its entry's date and memo, for a line that
// carries no memo of its own.
struct ReconcileLine {
  JournalLine line;
  std::string date;
  std::string entryMemo;
};

// A reconciliation with the lines that can still be cleared for its statement, and the open
// lines dated after it. Both lists run by date, then entry.
struct ReconciliationDetail {
  Reconciliation reconciliation;
  std::vector<ReconcileLine> lines;
  std::vector<ReconcileLine> laterLines;
  int64_t clearedBal = 0;
  int64_t difference = 0;  // statementBal - clearedBal
};

struct CreateReconciliationRequest {
  int64_t accountId = 0;
  std::string statementDate;
  int64_t statementBal = 0;
};

struct UpdateReconciliationRequest {
  std::vector<int64_t> clearedLineIds;
  bool finalize = false;
};

// Strict decoding of the request bodies; any failure is "invalid JSON".
Result<CreateReconciliationRequest> parseCreateReconciliationRequest(std::string_view body);
Result<UpdateReconciliationRequest> parseUpdateReconciliationRequest(std::string_view body);

// "reconciled_at" is RFC 3339 in UTC, or null while open; a stored text that is not a valid
// "YYYY-MM-DD HH:MM:SS" reads as the zero time 0001-01-01T00:00:00Z.
nlohmann::ordered_json toJSON(const Reconciliation& reconciliation);
// The line's own members, then "date" and "entry_memo".
nlohmann::ordered_json toJSON(const ReconcileLine& line);
// The reconciliation's members followed by "lines" (null when empty), "later_lines" ([] when
// empty), "cleared_bal" and "difference".
nlohmann::ordered_json toJSON(const ReconciliationDetail& detail);
// Always an array, [] when empty.
nlohmann::ordered_json toJSON(const std::vector<Reconciliation>& reconciliations);

}  // namespace tallyfox::model
