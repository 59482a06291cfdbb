#include "model/import.h"

#include <nlohmann/json.hpp>

namespace tallyfox::model {

using nlohmann::ordered_json;

ordered_json toJSON(const csvparse::ColumnMapping& mapping) {
  return {{"date_col", mapping.DateCol},
          {"desc_col", mapping.DescCol},
          {"amount_col", mapping.AmountCol},
          {"debit_col", mapping.DebitCol},
          {"credit_col", mapping.CreditCol}};
}

ordered_json toJSON(const ImportHeadersResponse& response) {
  return {{"headers", response.headers}, {"mapping", toJSON(response.mapping)}};
}

ordered_json toJSON(const ImportPreviewRow& row) {
  ordered_json out{{"date", row.date},
                   {"description", row.description},
                   {"amount", row.amount},
                   {"hash", row.hash},
                   {"duplicate", row.duplicate}};
  if (row.gross != 0) out["gross"] = row.gross;
  if (row.fee != 0) out["fee"] = row.fee;
  if (!row.category.empty()) out["category"] = row.category;
  if (row.autoAccountId) out["auto_account_id"] = *row.autoAccountId;
  if (!row.autoCategory.empty()) out["auto_category"] = row.autoCategory;
  if (row.autoSplit) out["auto_split"] = true;
  if (row.fuzzyAccountId) out["fuzzy_account_id"] = *row.fuzzyAccountId;
  if (!row.fuzzyCategory.empty()) out["fuzzy_category"] = row.fuzzyCategory;
  if (row.fuzzyScore != 0) out["fuzzy_score"] = row.fuzzyScore;
  return out;
}

ordered_json previewToJSON(std::span<const ImportPreviewRow> rows) {
  auto list = ordered_json::array();
  for (const auto& row : rows) list.push_back(toJSON(row));
  return {{"rows", std::move(list)}};
}

}  // namespace tallyfox::model
