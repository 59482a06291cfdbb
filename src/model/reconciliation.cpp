/*
 * Decodes reconciliation request bodies strictly and encodes reconciliations, reconcile-screen
 * lines and details as ordered JSON. Every parse problem, including parseObject's own error, is
 * reported as the same "invalid JSON". The one conversion is reconciled_at, which
 * storedUTCToRFC3339 rewrites from the database's text to RFC 3339, falling back to the zero time
 * for anything it cannot read.
 */
#include "model/reconciliation.h"

#include <nlohmann/json.hpp>

#include "model/json_list.h"
#include "model/json_reader.h"
#include "util/time.h"

namespace tallyfox::model {
namespace {

constexpr const char* kInvalidJSON = "invalid JSON";
constexpr const char* kZeroTime = "0001-01-01T00:00:00Z";

// The database writes "YYYY-MM-DD HH:MM:SS" in UTC; that is RFC 3339 with a space for the
// "T" and no zone.
std::string storedUTCToRFC3339(std::string_view stored) {
  constexpr size_t kStoredLength = 19;
  // Only the exact 19-character form with a space at index 10 gets through; "2026-01-15T10:30:00Z"
  // fails because index 10 is 'T'.
  if (stored.size() != kStoredLength || stored[10] != ' ') return kZeroTime;
  std::string text(stored);
  text[10] = 'T';
  text += 'Z';
  // Parsing and reformatting rejects impossible values that pass the shape check, such as
  // 2023-02-29 or hour 24; "2026-01-15 10:30:00" becomes "2026-01-15T10:30:00Z".
  auto parsed = util::parseRFC3339(text);
  if (!parsed) return kZeroTime;
  return util::formatRFC3339(*parsed, /*withFraction=*/false);
}

}  // namespace

Result<CreateReconciliationRequest> parseCreateReconciliationRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return fail(kInvalidJSON);
  FieldReader fields(*object);
  CreateReconciliationRequest req;
  req.accountId = fields.integer("account_id").value_or(0);
  req.statementDate = fields.text("statement_date").value_or("");
  req.statementBal = fields.integer("statement_bal").value_or(0);
  if (!fields.ok()) return fail(kInvalidJSON);
  return req;
}

Result<UpdateReconciliationRequest> parseUpdateReconciliationRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return fail(kInvalidJSON);
  FieldReader fields(*object);
  UpdateReconciliationRequest req;
  if (const auto* ids = fields.array("cleared_line_ids")) {
    // Elements are not object members, so each is checked directly with asInt64; one non-integer
    // such as 1.5 or "3" fails the whole body. Order and duplicates are kept as sent.
    for (const auto& item : *ids) {
      auto id = asInt64(item);
      if (!id) return fail(kInvalidJSON);
      req.clearedLineIds.push_back(*id);
    }
  }
  // An absent or null finalize means false.
  req.finalize = fields.boolean("finalize").value_or(false);
  if (!fields.ok()) return fail(kInvalidJSON);
  return req;
}

nlohmann::ordered_json toJSON(const Reconciliation& reconciliation) {
  nlohmann::ordered_json reconciledAt = nullptr;
  if (reconciliation.reconciledAt) reconciledAt = storedUTCToRFC3339(*reconciliation.reconciledAt);
  return {{"id", reconciliation.id},
          {"account_id", reconciliation.accountId},
          {"statement_date", reconciliation.statementDate},
          {"statement_bal", reconciliation.statementBal},
          {"reconciled_at", std::move(reconciledAt)},
          {"created_at", reconciliation.createdAt}};
}

nlohmann::ordered_json toJSON(const ReconcileLine& line) {
  // Built on the journal line's JSON, so date and entry_memo follow its keys.
  auto json = toJSON(line.line);
  json["date"] = line.date;
  json["entry_memo"] = line.entryMemo;
  return json;
}

nlohmann::ordered_json toJSON(const ReconciliationDetail& detail) {
  auto json = toJSON(detail.reconciliation);
  // An empty lines list is null while an empty later_lines is [], so clients see two different
  // empty forms.
  json["lines"] = listOrNull(detail.lines);
  json["later_lines"] = listOf(detail.laterLines);
  json["cleared_bal"] = detail.clearedBal;
  json["difference"] = detail.difference;
  return json;
}

nlohmann::ordered_json toJSON(const std::vector<Reconciliation>& reconciliations) {
  return listOf(reconciliations);
}

}  // namespace tallyfox::model
