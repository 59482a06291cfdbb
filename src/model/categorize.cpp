/*
 * Builds the JSON answers of the categorize endpoints and reads their request bodies. Every parser
 * goes through parseObject and a FieldReader, reads all its fields with value_or defaults, then
 * checks the reader's ok() once, so a field of the wrong type anywhere fails the whole body with
 * "invalid JSON" while an absent field reads as 0 or empty. Maps keyed by memo are sorted by key
 * before writing, so one map always gives the same text. Memo groups reuse the fuzzy suggestion's
 * own toJSON.
 */
#include "model/categorize.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "model/json_list.h"
#include "model/json_reader.h"

namespace tallyfox::model {
namespace {

using nlohmann::ordered_json;

// Gives [] for an empty vector, so sample_memos and line_ids are always arrays.
template <class T>
ordered_json arrayOf(const std::vector<T>& values) {
  auto list = ordered_json::array();
  for (const auto& value : values) list.push_back(value);
  return list;
}

// An object of `map`'s values written by `write`, keys in byte order.
template <class Map, class Write>
ordered_json objectByKey(const Map& map, Write write) {
  // Sorts pointers to the map's entries, so no key or value is copied; the pointers stay valid
  // because the map is not changed while they are held.
  std::vector<const typename Map::value_type*> entries;
  for (const auto& entry : map) entries.push_back(&entry);
  // Sorts by key alone with std::string's comparison, which orders bytes as unsigned values:
  // "Zelle" comes before "amazon" because 'Z' is 0x5A and 'a' is 0x61.
  std::ranges::sort(entries, {},
                    [](const auto* entry) -> const std::string& { return entry->first; });
  auto object = ordered_json::object();
  // ordered_json keeps insertion order, so the sorted order reaches the output; map keys are
  // unique, so no member overwrites another.
  for (const auto* entry : entries) object[entry->first] = write(entry->second);
  return object;
}

// The list member `key` of a body holding one object, each element read by `readOne`.
template <class ReadOne>
auto parseList(std::string_view body, std::string_view key, ReadOne readOne)
    -> Result<std::vector<decltype(readOne(std::declval<FieldReader&>()))>> {
  // A body that does not parse passes parseObject's own error through unchanged.
  auto object = parseObject(body);
  if (!object) return std::unexpected(object.error());
  FieldReader fields(*object);
  auto records = readList(fields, key, readOne);
  // A list that could not be read and a field error noted on the outer reader give the same
  // answer.
  if (!records || !fields.ok()) return fail("invalid JSON");
  return std::move(*records);
}

}  // namespace

ordered_json toJSON(const UncategorizedTransaction& row) {
  ordered_json out{{"line_id", row.lineId},
                   {"entry_id", row.entryId},
                   {"date", row.date},
                   {"memo", row.memo},
                   {"amount", row.amount},
                   {"bank_account", row.bankAccount},
                   {"bank_account_id", row.bankAccountId}};
  // Binds the optional itself; `->` reaches the hint inside it.
  if (const auto& hint = row.transferHint) {
    out["transfer_hint"] = {{"line_id", hint->lineId},
                            {"entry_id", hint->entryId},
                            {"account_id", hint->accountId},
                            {"account_name", hint->accountName},
                            {"date", hint->date}};
  }
  return out;
}

ordered_json toJSON(const std::vector<UncategorizedTransaction>& rows) { return listOf(rows); }

ordered_json toJSON(const ApplyRulesResultItem& item) {
  return {{"date", item.date},
          {"memo", item.memo},
          {"amount", item.amount},
          {"account_name", item.accountName}};
}

ordered_json toJSON(const ApplyRulesResult& result) {
  return {{"applied", result.applied}, {"items", listOrNull(result.items)}};
}

ordered_json toJSON(const MemoGroup& group) {
  // A missing suggestion is written as null rather than 0, so a client can tell no suggestion from
  // an account id.
  ordered_json out{
      {"normalized_memo", group.normalizedMemo},
      {"suggested_account_id",
       group.suggestedAccountId ? ordered_json(*group.suggestedAccountId) : ordered_json(nullptr)},
      {"suggested_account_name", group.suggestedAccountName},
      {"suggestion_source", group.suggestionSource},
      {"transaction_count", group.transactionCount},
      {"total_amount", group.totalAmount},
      {"sample_memos", arrayOf(group.sampleMemos)},
      {"line_ids", arrayOf(group.lineIds)}};
  // Unlike suggested_account_id, the fuzzy_suggestion key is left out entirely when there is none.
  if (group.fuzzySuggestion) out["fuzzy_suggestion"] = toJSON(*group.fuzzySuggestion);
  return out;
}

ordered_json toJSON(const SmartBatchResponse& response) {
  return {{"groups", listOf(response.groups)},
          {"total_transactions", response.totalTransactions},
          {"total_groups", response.totalGroups}};
}

ordered_json toJSON(const SmartBatchApproveResult& result) {
  return {{"categorized", result.categorized}, {"rules_created", result.rulesCreated}};
}

ordered_json toJSON(const std::unordered_map<std::string, int64_t>& accountsByMemo) {
  return objectByKey(accountsByMemo, [](int64_t accountId) { return ordered_json(accountId); });
}

ordered_json toJSON(const std::unordered_map<std::string, FuzzySuggestion>& byMemo) {
  return objectByKey(byMemo, [](const FuzzySuggestion& match) { return toJSON(match); });
}

Result<CategorizeRequest> parseCategorizeRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return std::unexpected(object.error());
  FieldReader fields(*object);
  // Absent account_id reads as 0 and absent memo as empty; this parser does not reject 0.
  CategorizeRequest request{fields.integer("account_id").value_or(0),
                            fields.text("memo").value_or("")};
  if (!fields.ok()) return fail("invalid JSON");
  return request;
}

Result<int64_t> parsePairRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return std::unexpected(object.error());
  FieldReader fields(*object);
  // An absent line_id reads as 0 and is returned as such, not as a failure.
  const int64_t lineId = fields.integer("line_id").value_or(0);
  if (!fields.ok()) return fail("invalid JSON");
  return lineId;
}

Result<std::vector<BatchCategorizeItem>> parseBatchCategorizeRequest(std::string_view body) {
  // Each element of "items" is read by its own FieldReader; members missing from an element read
  // as 0 or empty.
  return parseList(body, "items", [](FieldReader& item) {
    return BatchCategorizeItem{item.integer("line_id").value_or(0),
                               item.integer("account_id").value_or(0),
                               item.text("memo").value_or("")};
  });
}

Result<std::vector<SplitLineItem>> parseSplitTransactionRequest(std::string_view body) {
  // A split missing its amount reads as 0 cents.
  return parseList(body, "splits", [](FieldReader& split) {
    return SplitLineItem{split.integer("account_id").value_or(0),
                         split.integer("amount").value_or(0), split.text("memo").value_or("")};
  });
}

Result<std::vector<SmartBatchApproval>> parseSmartBatchApproveRequest(std::string_view body) {
  // The group key is taken exactly as sent; it is not normalized again here.
  return parseList(body, "approvals", [](FieldReader& approval) {
    return SmartBatchApproval{approval.text("normalized_memo").value_or(""),
                              approval.integer("account_id").value_or(0)};
  });
}

}  // namespace tallyfox::model
