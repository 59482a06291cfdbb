/*
 * Converts rules, split items and fuzzy suggestions to ordered JSON, and reads split lists back
 * from stored text or from a PUT body. Both readers go through readSplitItems, so stored text and
 * a request's splits follow the same rules for null, missing members and wrong types. decodeSplits
 * reports the parser's message with its tag removed, while parseUpdateRuleRequest turns every
 * failure into "invalid JSON".
 */
#include "model/rule.h"

#include <nlohmann/json.hpp>

#include "model/json_list.h"
#include "model/json_reader.h"
#include "util/json_writer.h"

namespace tallyfox::model {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Split items from a decoded JSON value; `null` (as a list or an item) reads as empty, and an
// item's absent members as zero, so stored texts of every age read back.
Result<std::vector<RuleSplitItem>> readSplitItems(const json& value) {
  std::vector<RuleSplitItem> items;
  if (value.is_null()) return items;
  if (!value.is_array()) return fail("splits are not a JSON array");
  for (const auto& element : value) {
    // The item is added before the null check, so a null element still yields an all-zero item at
    // its position.
    RuleSplitItem& item = items.emplace_back();
    if (element.is_null()) continue;
    if (!element.is_object()) return fail("a split item is not a JSON object");
    FieldReader fields(element);
    item.accountId = fields.integer("account_id").value_or(0);
    item.accountName = fields.text("account_name").value_or("");
    item.percent = fields.integer("percent").value_or(0);
    // One ok() check after all three reads covers a wrong type in any member; members that are
    // never read, such as "extra", are ignored.
    if (!fields.ok()) return fail("a split item member has the wrong type");
  }
  return items;
}

// The parser's message without its "[json.exception.parse_error.101] " tag.
std::string parseErrorText(const json::exception& e) {
  std::string_view text = e.what();
  // The prefix is removed only when the text starts with "[" and contains "] ", so an untagged
  // message comes back whole.
  if (auto tagEnd = text.find("] "); text.starts_with("[") && tagEnd != std::string_view::npos)
    text.remove_prefix(tagEnd + 2);
  return std::string(text);
}

}  // namespace

ordered_json toJSON(const RuleSplitItem& item) {
  ordered_json out{{"account_id", item.accountId}};
  // account_name is left out when empty; this and the fixed key order shape the stored splits
  // text.
  if (!item.accountName.empty()) out["account_name"] = item.accountName;
  out["percent"] = item.percent;
  return out;
}

ordered_json toJSON(const Rule& rule) {
  ordered_json out{{"id", rule.id},
                   {"normalized_memo", rule.normalizedMemo},
                   {"vendor_key", rule.vendorKey},
                   {"rule_type", rule.ruleType}};
  // account_id is always present and null when unset, while account_name and splits are omitted
  // when empty.
  out["account_id"] = rule.accountId ? ordered_json(*rule.accountId) : ordered_json(nullptr);
  if (!rule.accountName.empty()) out["account_name"] = rule.accountName;
  if (!rule.splits.empty()) {
    auto& splits = out["splits"] = ordered_json::array();
    for (const auto& item : rule.splits) splits.push_back(toJSON(item));
  }
  out["hit_count"] = rule.hitCount;
  out["last_matched_at"] =
      rule.lastMatchedAt ? ordered_json(*rule.lastMatchedAt) : ordered_json(nullptr);
  out["created_at"] = rule.createdAt;
  out["updated_at"] = rule.updatedAt;
  return out;
}

ordered_json toJSON(const FuzzySuggestion& suggestion) {
  return {{"account_id", suggestion.accountId},
          {"account_name", suggestion.accountName},
          {"rule_id", suggestion.ruleId},
          {"score", suggestion.score},
          {"matched_memo", suggestion.matchedMemo}};
}

std::string encodeSplits(std::span<const RuleSplitItem> items) {
  return util::encodeJSON(listOf(items));
}

Result<std::vector<RuleSplitItem>> decodeSplits(std::string_view text) {
  try {
    return readSplitItems(json::parse(text));
  } catch (const json::exception& e) {
    // Malformed text, or a number no double holds (1e400), which the parser reports apart.
    return fail(parseErrorText(e));
  }
}

Result<UpdateRuleRequest> parseUpdateRuleRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return std::unexpected(object.error());
  FieldReader fields(*object);
  UpdateRuleRequest request;
  request.accountId = fields.integer("account_id");
  const json* splits = fields.array("splits");
  // Checked before splits are read, so a non-integer account_id or a non-array splits member fails
  // here.
  if (!fields.ok()) return fail("invalid JSON");
  if (splits != nullptr) {
    auto items = readSplitItems(*splits);
    // readSplitItems' own message is dropped, so every failure of this body reads the same.
    if (!items) return fail("invalid JSON");
    request.splits = std::move(*items);
  }
  return request;
}

}  // namespace tallyfox::model
