// Smart batches: the queue grouped by smartGroupKey with one suggestion per group, and
// approval of whole groups by their key.
#include <algorithm>
#include <unordered_map>

#include "store/account_store.h"
#include "store/categorize_store.h"
#include "store/memo_key.h"
#include "util/money.h"
#include "util/quote.h"

namespace tallyfox::store {
namespace {

constexpr size_t kMaxSamples = 5;

// Lower is more trusted; groups without a suggestion come last.
int suggestionPriority(std::string_view source) {
  if (source == model::kSourceRule) return 0;
  if (source == model::kSourceHistory) return 1;
  if (source == model::kSourceFuzzy) return 2;
  return 3;
}

// Groups in the order their keys first appear; lines, totals and samples in queue order.
Result<std::vector<model::MemoGroup>> groupLines(
    std::span<const model::UncategorizedTransaction> lines) {
  std::vector<model::MemoGroup> groups;
  std::unordered_map<std::string, size_t> positions;
  for (const auto& line : lines) {
    std::string key = smartGroupKey(line.memo);
    auto [position, added] = positions.try_emplace(key, groups.size());
    if (added) groups.push_back({.normalizedMemo = std::move(key)});
    model::MemoGroup& group = groups[position->second];
    group.lineIds.push_back(line.lineId);
    group.transactionCount += 1;
    // The group's name is written only for the refusal, not for every line.
    if (!util::addWithin64Bits(group.totalAmount, line.amount))
      return fail("total of group " + util::quote(group.normalizedMemo) + " is out of range");
    auto& samples = group.sampleMemos;
    if (samples.size() < kMaxSamples && std::ranges::find(samples, line.memo) == samples.end())
      samples.push_back(line.memo);
  }
  return groups;
}

}  // namespace

Result<model::SmartBatchResponse> CategorizeStore::SmartBatchGroups() const {
  auto rows = List();
  if (!rows) return std::unexpected(rows.error());
  const auto lines = distinctLines(*rows);
  model::SmartBatchResponse response;
  auto groups = groupLines(lines);
  if (!groups) return std::unexpected(groups.error());
  response.groups = std::move(*groups);

  // Each group is suggested for by the normalized form of its first sample.
  std::vector<std::string> keys;
  for (const auto& group : response.groups) keys.push_back(NormalizeMemo(group.sampleMemos[0]));
  // Suggestions are optional: a failed lookup suggests nothing.
  const RuleMatches rules = rules_->MatchRules(keys).value_or(RuleMatches{});
  const HistorySuggestions history = Suggestions().value_or(HistorySuggestions{});
  // Names of the accounts history suggests, each read once; '' when it cannot be read.
  auto conn = db_->acquire();
  std::unordered_map<int64_t, std::string> names;
  auto nameOf = [&](int64_t accountId) {
    auto [name, added] = names.try_emplace(accountId);
    if (added && conn) name->second = valueOr(readAccountName(**conn, accountId), "").value_or("");
    return name->second;
  };

  std::vector<std::string> unmatched;
  std::unordered_map<std::string, size_t> unmatchedGroup;  // the last group with each key
  for (size_t i = 0; i < response.groups.size(); ++i) {
    model::MemoGroup& group = response.groups[i];
    if (const model::Rule* rule = singleRule(rules, keys[i])) {
      group.suggestedAccountId = rule->accountId;
      group.suggestedAccountName = rule->accountName;
      group.suggestionSource = model::kSourceRule;
    } else if (auto used = history.find(keys[i]); used != history.end()) {
      group.suggestedAccountId = used->second;
      group.suggestedAccountName = nameOf(used->second);
      group.suggestionSource = model::kSourceHistory;
    } else if (unmatchedGroup.insert_or_assign(keys[i], i).second) {
      unmatched.push_back(keys[i]);
    }
  }
  if (!unmatched.empty()) {
    const FuzzyMatches fuzzy =
        rules_->FuzzyMatchRules(unmatched, kFuzzyMinScore).value_or(FuzzyMatches{});
    for (const auto& [key, match] : fuzzy) {
      model::MemoGroup& group = response.groups[unmatchedGroup.at(key)];
      group.suggestedAccountId = match.accountId;
      group.suggestedAccountName = match.accountName;
      group.suggestionSource = model::kSourceFuzzy;
      group.fuzzySuggestion = match;
    }
  }

  std::ranges::stable_sort(response.groups, [](const auto& a, const auto& b) {
    const int aPriority = suggestionPriority(a.suggestionSource);
    const int bPriority = suggestionPriority(b.suggestionSource);
    if (aPriority != bPriority) return aPriority < bPriority;
    return a.transactionCount > b.transactionCount;
  });
  response.totalTransactions = static_cast<int64_t>(lines.size());
  response.totalGroups = static_cast<int64_t>(response.groups.size());
  return response;
}

Result<model::SmartBatchApproveResult> CategorizeStore::SmartBatchApprove(
    std::span<const model::SmartBatchApproval> approvals) const {
  auto rows = List();
  if (!rows) return std::unexpected(rows.error());
  std::unordered_map<std::string, int64_t> accountByKey;
  for (const auto& approval : approvals)
    accountByKey.insert_or_assign(approval.normalizedMemo, approval.accountId);

  std::vector<model::BatchCategorizeItem> moves;
  for (const auto& line : distinctLines(*rows)) {
    if (auto approved = accountByKey.find(smartGroupKey(line.memo)); approved != accountByKey.end())
      moves.push_back({line.lineId, approved->second, ""});
  }
  if (moves.empty()) return model::SmartBatchApproveResult{};
  if (auto moved = BatchCategorize(moves); !moved) return std::unexpected(moved.error());
  return model::SmartBatchApproveResult{static_cast<int64_t>(moves.size()),
                                        static_cast<int64_t>(approvals.size())};
}

}  // namespace tallyfox::store
