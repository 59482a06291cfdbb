// Categorization rules as the API and the book know them: records, JSON forms, the splits text.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tallyfox::model {

inline constexpr std::string_view kRuleSingle = "single";
inline constexpr std::string_view kRuleSplit = "split";

// The whole amount in hundredths of a percent.
inline constexpr int64_t kWholePercent = 10000;

// One share of a split rule. `percent` counts hundredths of a percent (10000 is the whole
// amount); `accountName` is informational and may be empty.
struct RuleSplitItem {
  int64_t accountId = 0;
  std::string accountName;
  int64_t percent = 0;

  bool operator==(const RuleSplitItem&) const = default;
};

// A rule keyed by a normalized memo. A single rule has `accountId` and no splits; a split
// rule has splits and no account. Rules produced by matching leave the two timestamps empty.
struct Rule {
  int64_t id = 0;
  std::string normalizedMemo;
  std::string vendorKey;
  std::string ruleType;
  std::optional<int64_t> accountId;
  std::string accountName;  // of `accountId`; empty when the account is gone
  std::vector<RuleSplitItem> splits;
  int64_t hitCount = 0;
  std::optional<std::string> lastMatchedAt;
  std::string createdAt;
  std::string updatedAt;

  bool operator==(const Rule&) const = default;
};

// PUT /rules/{id}: an account makes the rule single (splits then ignored); else non-empty
// splits make it a split rule.
struct UpdateRuleRequest {
  std::optional<int64_t> accountId;
  std::vector<RuleSplitItem> splits;
};

// The best fuzzy rule match for a memo.
struct FuzzySuggestion {
  int64_t accountId = 0;
  std::string accountName;
  int64_t ruleId = 0;
  double score = 0;
  std::string matchedMemo;  // the matched rule's normalized memo

  bool operator==(const FuzzySuggestion&) const = default;
};

// One line of a committed split, the input of split learning.
struct SplitLineItem {
  int64_t accountId = 0;
  int64_t amount = 0;  // cents
  std::string memo;
};

nlohmann::ordered_json toJSON(const RuleSplitItem& item);
nlohmann::ordered_json toJSON(const Rule& rule);
nlohmann::ordered_json toJSON(const FuzzySuggestion& suggestion);

// The splits column text: a compact JSON array of {"account_id","account_name","percent"} in
// split order, "account_name" left out when empty. Books hold this text, so it never changes.
std::string encodeSplits(std::span<const RuleSplitItem> items);

// Reads a splits text back; `null` gives no items. Fails with the decoder's message.
Result<std::vector<RuleSplitItem>> decodeSplits(std::string_view text);

// Decodes the PUT /rules/{id} body; fails with "invalid JSON".
Result<UpdateRuleRequest> parseUpdateRuleRequest(std::string_view body);

}  // namespace tallyfox::model
