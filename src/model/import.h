// API records of the statement import: the header answer, the preview rows and the commit.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "csvparse/records.h"
#include "util/result.h"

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
// One reviewed row sent to the commit. Amounts in cents; for a payout row `amount` is the net
// and `gross` and `fee` are set.
struct ImportCommitRow {
  std::string date;
  std::string description;
  int64_t amount = 0;
  std::string hash;                        // the preview's row hash, stored as sent
  std::optional<int64_t> contraAccountId;  // the chosen category; absent or 0: none
  bool skip = false;                       // true leaves the row out entirely
  int64_t gross = 0;
  int64_t fee = 0;
  bool noAutoRule = false;  // true keeps rules off the row
};

// POST /imports/commit: the reviewed rows of one statement file.
struct ImportCommitRequest {
  std::string format;
  int64_t accountId = 0;  // the imported account
  std::string filename;
  std::vector<ImportCommitRow> rows;
  std::optional<int64_t> feeAccountId;  // payout fees; absent or 0: the uncategorized account
};

// One stored import, with the number of rows a rule placed.
struct Import {
  int64_t id = 0;
  std::string filename;
  int64_t accountId = 0;
  std::string format;
  int64_t rowCount = 0;    // rows not skipped
  std::string importedAt;  // YYYY-MM-DD HH:MM:SS, UTC, as the database wrote it
  int64_t autoCategorized = 0;

  bool operator==(const Import&) const = default;
};

// Decodes the commit body; fails with "invalid JSON".
Result<ImportCommitRequest> parseImportCommitRequest(std::string_view body);

// A row's JSON leaves out gross, fee and category when zero or empty, and every
// suggestion key that is unset, false, empty or zero.
nlohmann::ordered_json toJSON(const ImportPreviewRow& row);
// {"rows": [...]}: the preview answer.
nlohmann::ordered_json previewToJSON(std::span<const ImportPreviewRow> rows);
nlohmann::ordered_json toJSON(const Import& stored);

}  // namespace tallyfox::model
