// API records of the statement import: the header answer and the preview rows.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "csvparse/records.h"

namespace tallyfox::model {

// The generic format's header cells and the proposed column mapping.
struct ImportHeadersResponse {
  std::vector<std::string> headers;
  csvparse::ColumnMapping mapping;
};

// One parsed statement row as the preview shows it, with its hash, duplicate flag and at
// most one kind of suggestion (a rule's, else a fuzzy one).
struct ImportPreviewRow {
  std::string date;
  std::string description;
  int64_t amount = 0;
  std::string hash;
  bool duplicate = false;
  int64_t gross = 0;
  int64_t fee = 0;
  std::string category;
  std::optional<int64_t> autoAccountId;
  std::string autoCategory;  // the rule account's name, or "Auto-split"
  bool autoSplit = false;
  std::optional<int64_t> fuzzyAccountId;
  std::string fuzzyCategory;
  double fuzzyScore = 0;

  bool operator==(const ImportPreviewRow&) const = default;
};

// What a preview row shows for a matching split rule.
inline constexpr const char* kAutoSplitCategory = "Auto-split";

nlohmann::ordered_json toJSON(const csvparse::ColumnMapping& mapping);
nlohmann::ordered_json toJSON(const ImportHeadersResponse& response);
// A row's JSON leaves out gross, fee and category when zero or empty, and every
// suggestion key that is unset, false, empty or zero.
nlohmann::ordered_json toJSON(const ImportPreviewRow& row);
// {"rows": [...]}: the preview answer.
nlohmann::ordered_json previewToJSON(std::span<const ImportPreviewRow> rows);

}  // namespace tallyfox::model
