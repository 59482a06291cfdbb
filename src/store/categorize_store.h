// Categorizing: the uncategorized queue, its suggestions, moves, splits, recategorizing and
// smart batches.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/database.h"
#include "model/categorize.h"
#include "model/rule.h"
#include "store/refusal.h"
#include "store/rule_store.h"
#include "util/result.h"

namespace tallyfox::store {

// Accounts by the normalized memo of the entries that last used them.
using HistorySuggestions = std::unordered_map<std::string, int64_t>;

// The queue is every journal line on the uncategorized account (found by its code). Moves
// change a line's account, and its memo when a note is given (an empty note keeps the bank's
// description), and then teach the book's rules from the entry memo, after the move has
// committed; a failed learning never undoes a move. Holds only shared handles, so any thread
// may call it. The queue operations are defined in categorize_store.cpp, the moves
// and splits in categorize_moves.cpp, the smart batch in smart_batch.cpp.
class CategorizeStore {
 public:
  CategorizeStore(std::shared_ptr<db::Database> db, std::shared_ptr<const RuleStore> rules)
      : db_(std::move(db)), rules_(std::move(rules)) {}

  // The queue newest first (entry date, then line id, descending), one row per other line of
  // the entry (or one row with no bank account when there is none).
  Result<std::vector<model::UncategorizedTransaction>> List() const;

  // List, each row of a transfer half naming the half it merges with (queuedTransferHints).
  Result<std::vector<model::UncategorizedTransaction>> ListWithTransferHints() const;

  // Merges two halves of one transfer, in one transaction: queue line `lineId` moves to the
  // account of `otherLineId`'s entry, every hash record of that entry's lines points at it
  // instead, and that entry is deleted; then `lineId`'s entry memo learns a single rule to that
  // account. A conflict, "line %d can no longer be paired" (the first line that fails), unless
  // both lines are on the uncategorized account in two-line entries of different accounts,
  // with one amount on opposite sides, and the other entry is an asset's or liability's, with
  // no reconciled line and no reversal. Defined in categorize_pair.cpp.
  Result<Checked<void>> PairTransfer(int64_t lineId, int64_t otherLineId) const;

  // Lines on the uncategorized account, each once.
  Result<int64_t> Count() const;

  // From the 5000 newest lines on active, postable profit-and-loss accounts other than the
  // uncategorized one: each normalized entry memo's most recent account.
  Result<HistorySuggestions> Suggestions() const;

  // Fuzzy rule matches for the queue's normalized memos that neither a rule (exact or by
  // vendor key) nor the history explains. Fails only when listing or fuzzy matching fails.
  Result<FuzzyMatches> FuzzySuggestions() const;

  // Moves a queue line to an active, postable account and writes `request.memo`, unless empty,
  // to it; fails "journal line %d not found", "journal line %d is not on the uncategorized
  // account", "target account %d not found", "target account is not active" or "target account is a
  // placeholder". No transaction: two reads and one update.
  Status Categorize(int64_t lineId, const model::CategorizeRequest& request) const;

  // Categorize for every item in order, in one transaction: the first failure leaves every
  // line where it was and teaches nothing. The last item for a memo decides its rule.
  Status BatchCategorize(std::span<const model::BatchCategorizeItem> items) const;

  // Moves each queued line (once, however often it is listed) whose normalized memo has a
  // single rule with an account, exact or borrowed through the vendor key, as one batch; split
  // rules are left alone. Counts one hit per moved line on the rule that matched.
  Result<model::ApplyRulesResult> ApplyRules() const;

  // Spreads a queue line over `splits` on the line's own side: the line becomes the first
  // split (keeping its memo when the first split has none), each further split a new line of
  // the entry. Checks in order: the line exists and is queued, every amount is positive, the
  // amounts add up to the line's amount, every account is active and postable; then that the
  // entry still balances. All or nothing; learns a
  // split rule afterwards.
  Status SplitCategorize(int64_t lineId, std::span<const model::SplitLineItem> splits) const;

  // The lines of a profit-and-loss account (none for other types), rows as in List, whose
  // entry memo matches LIKE '%memo%' when `memo` is not empty. Newest first.
  Result<std::vector<model::UncategorizedTransaction>> SearchLines(int64_t accountId,
                                                                   std::string_view memo) const;

  // Like Categorize for a line on any profit-and-loss account; fails "journal line %d is not
  // on a P&L account" for other lines.
  Status Recategorize(int64_t lineId, const model::CategorizeRequest& request) const;

  // Recategorize for every item in order, in one transaction, all or nothing.
  Status BatchRecategorize(std::span<const model::BatchCategorizeItem> items) const;

  // The queue's distinct lines grouped by smartGroupKey, each group with a suggestion from a
  // single rule, else the history, else fuzzy matching; groups ordered by that source, then
  // by size (largest first), then as first seen. Fails only when listing fails.
  Result<model::SmartBatchResponse> SmartBatchGroups() const;

  // Moves every queued line whose group key was approved (the last approval of a key wins)
  // through BatchCategorize.
  Result<model::SmartBatchApproveResult> SmartBatchApprove(
      std::span<const model::SmartBatchApproval> approvals) const;

 private:
  std::shared_ptr<db::Database> db_;
  std::shared_ptr<const RuleStore> rules_;
};

// The first row of each line id, in the order given: the queue's distinct lines.
std::vector<model::UncategorizedTransaction> distinctLines(
    std::span<const model::UncategorizedTransaction> rows);

// The rule matched for `key` when it moves lines to one account; null for a split rule or none.
const model::Rule* singleRule(const RuleMatches& rules, const std::string& key);

}  // namespace tallyfox::store
