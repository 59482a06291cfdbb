// API records of categorizing: the uncategorized queue, moves, splits, apply-rules, smart batches.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/rule.h"
#include "util/result.h"

namespace tallyfox::model {

// The other half of a transfer a queue line may be merged with: a line of an entry imported
// from the other account's statement, also waiting on the uncategorized account.
struct TransferHint {
  int64_t lineId = 0;
  int64_t entryId = 0;
  int64_t accountId = 0;  // the other statement's account
  std::string accountName;
  std::string date;  // the other entry's

  bool operator==(const TransferHint&) const = default;
};

// One row of the uncategorized queue and of the line search. An entry with several other lines
// gives one row per other line, each naming that line's account.
struct UncategorizedTransaction {
  int64_t lineId = 0;
  int64_t entryId = 0;
  std::string date;
  std::string memo;                          // the entry's memo, not the line's
  int64_t amount = 0;                        // the credit when positive, else the negated debit
  std::string bankAccount;                   // '' when the entry has no other line
  int64_t bankAccountId = 0;                 // 0 when the entry has no other line
  std::optional<TransferHint> transferHint;  // queue rows only

  bool operator==(const UncategorizedTransaction&) const = default;
};

// Moves one line to `accountId`, writing `memo` to the line unless it is empty.
struct CategorizeRequest {
  int64_t accountId = 0;
  std::string memo;
};

struct BatchCategorizeItem {
  int64_t lineId = 0;
  int64_t accountId = 0;
  std::string memo;
};

struct ApplyRulesResultItem {
  std::string date;
  std::string memo;  // the entry's memo
  int64_t amount = 0;
  std::string accountName;  // the applied rule's account
};

// `items` is written as null when nothing was applied.
struct ApplyRulesResult {
  int64_t applied = 0;
  std::vector<ApplyRulesResultItem> items;
};

// One group of the smart batch screen, keyed by the smart-batch group key of its memos.
struct MemoGroup {
  std::string normalizedMemo;  // the group key
  std::optional<int64_t> suggestedAccountId;
  std::string suggestedAccountName;
  std::string suggestionSource;  // "rule", "history", "fuzzy" or ''
  int64_t transactionCount = 0;
  int64_t totalAmount = 0;
  std::vector<std::string> sampleMemos;            // up to 5 distinct entry memos, in queue order
  std::vector<int64_t> lineIds;                    // in queue order
  std::optional<FuzzySuggestion> fuzzySuggestion;  // only behind a "fuzzy" suggestion
};

struct SmartBatchResponse {
  std::vector<MemoGroup> groups;
  int64_t totalTransactions = 0;
  int64_t totalGroups = 0;
};

struct SmartBatchApproval {
  std::string normalizedMemo;  // a group key as the groups answer gave it
  int64_t accountId = 0;
};

struct SmartBatchApproveResult {
  int64_t categorized = 0;
  int64_t rulesCreated = 0;  // the number of approvals asked, not of rules written
};

// Suggestion sources of a smart batch group, most trusted first.
inline constexpr std::string_view kSourceRule = "rule";
inline constexpr std::string_view kSourceHistory = "history";
inline constexpr std::string_view kSourceFuzzy = "fuzzy";

// The row's keys, then "transfer_hint", left out when there is none.
nlohmann::ordered_json toJSON(const UncategorizedTransaction& row);
nlohmann::ordered_json toJSON(const ApplyRulesResultItem& item);
nlohmann::ordered_json toJSON(const ApplyRulesResult& result);
nlohmann::ordered_json toJSON(const MemoGroup& group);
nlohmann::ordered_json toJSON(const SmartBatchResponse& response);
nlohmann::ordered_json toJSON(const SmartBatchApproveResult& result);
// A JSON array of rows; [] when there are none.
nlohmann::ordered_json toJSON(const std::vector<UncategorizedTransaction>& rows);
// Maps keyed by memo are written with their keys in byte order, so answers are repeatable.
nlohmann::ordered_json toJSON(const std::unordered_map<std::string, int64_t>& accountsByMemo);
nlohmann::ordered_json toJSON(const std::unordered_map<std::string, FuzzySuggestion>& byMemo);

// Each parses a request body; anything the record cannot hold fails with "invalid JSON".
// Absent lists read as empty; the handler decides what an empty list answers.
Result<CategorizeRequest> parseCategorizeRequest(std::string_view body);
// {"line_id": L}: the line to merge with; 0 when absent.
Result<int64_t> parsePairRequest(std::string_view body);
Result<std::vector<BatchCategorizeItem>> parseBatchCategorizeRequest(std::string_view body);
Result<std::vector<SplitLineItem>> parseSplitTransactionRequest(std::string_view body);
Result<std::vector<SmartBatchApproval>> parseSmartBatchApproveRequest(std::string_view body);

}  // namespace tallyfox::model
