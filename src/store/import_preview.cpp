/*
 * Turns a statement's parsed rows into preview rows one at a time. The constructor marks
 * duplicates by hash or download id and maps each row to one of its distinct normalized memos;
 * unmatchedMemos gives the memos worth fuzzy matching, suggest stores the exact and fuzzy results,
 * and pairWith stores the transfer finder. take then builds each row, moving its texts out and
 * claiming a transfer half, so rows must be taken after suggest and pairWith, each once and in
 * order.
 */
#include "store/import_preview.h"

#include <string_view>
#include <unordered_map>

#include "store/categorize_store.h"
#include "store/memo_key.h"

namespace tallyfox::store {
namespace {

// The suggestion of the row's rule: its account for a single rule, "Auto-split" for a
// split rule, nothing for a rule of any other shape.
void suggestRule(const model::Rule& rule, model::ImportPreviewRow& row) {
  // A single rule without an account, or a rule of any other shape, leaves the row with no
  // suggestion.
  if (rule.ruleType == model::kRuleSingle && rule.accountId) {
    row.autoAccountId = rule.accountId;
    row.autoCategory = rule.accountName;
  } else if (rule.ruleType == model::kRuleSplit) {
    row.autoSplit = true;
    row.autoCategory = model::kAutoSplitCategory;
  }
}

}  // namespace

PreviewRows::PreviewRows(std::vector<csvparse::ParsedTransaction> rows,
                         std::vector<std::string> hashes,
                         const std::unordered_set<std::string>& recorded,
                         const std::unordered_set<std::string>& seenFitids)
    : rows_(std::move(rows)), hashes_(std::move(hashes)) {
  duplicate_.reserve(hashes_.size());
  for (size_t i = 0; i < hashes_.size(); ++i) {
    // A bank keeps a transaction's id when it rewrites the description of a re-download.
    const std::string& fitid = rows_[i].fitid;
    // An empty download id never marks a duplicate, so rows without ids rely on their hash alone.
    duplicate_.push_back(recorded.contains(hashes_[i]) ||
                         (!fitid.empty() && seenFitids.contains(fitid)));
  }

  // A statement repeats its memos; each distinct one is kept and looked up once.
  memos_.reserve(rows_.size());  // never reallocated while `seen` views its texts
  memoOfRow_.reserve(rows_.size());
  std::unordered_map<std::string_view, uint32_t> seen;
  for (const auto& row : rows_) {
    std::string memo = NormalizeMemo(row.description);
    // Rows sharing a normalized memo share one index: memos A, B, A give memos_ {A, B} and
    // memoOfRow_ {0, 1, 0}.
    auto found = seen.find(memo);
    if (found == seen.end()) {
      memos_.push_back(std::move(memo));
      found = seen.emplace(memos_.back(), static_cast<uint32_t>(memos_.size() - 1)).first;
    }
    memoOfRow_.push_back(found->second);
  }
  memos_.shrink_to_fit();  // `seen` is not read again
}

std::vector<std::string> PreviewRows::unmatchedMemos(const RuleMatches& matches) const {
  std::vector<std::string> unmatched;
  // Lists each memo once; a memo skipped on a duplicate row can still be listed by a later row
  // that is not a duplicate.
  std::vector<bool> listed(memos_.size(), false);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const uint32_t memo = memoOfRow_[i];
    if (listed[memo] || duplicate_[i] || matches.contains(memos_[memo])) continue;
    listed[memo] = true;
    unmatched.push_back(memos_[memo]);
  }
  return unmatched;
}

void PreviewRows::suggest(RuleMatches matches, FuzzyMatches fuzzy) {
  matches_ = std::move(matches);
  fuzzy_ = std::move(fuzzy);
}

bool PreviewRows::mayPair(size_t i) const {
  // A fee marks a payout row, and a zero amount has no side to match a waiting line.
  return !duplicate_[i] && rows_[i].fee == 0 && rows_[i].amount != 0;
}

model::ImportPreviewRow PreviewRows::take(size_t i) {
  auto& parsed = rows_[i];
  const std::string& memo = memos_[memoOfRow_[i]];
  std::optional<model::ImportTransfer> transfer;
  // Only rows that may pair ask the finder, which hands each half out once, so earlier rows claim
  // halves first.
  if (mayPair(i))
    transfer =
        transfers_.take(parsed.date, parsed.description, parsed.amount, singleRule(matches_, memo));
  // After this the parsed row's texts are moved out, so date(i) no longer holds the row's date.
  model::ImportPreviewRow row{.date = std::move(parsed.date),
                              .description = std::move(parsed.description),
                              .amount = parsed.amount,
                              .hash = std::move(hashes_[i]),
                              .duplicate = duplicate_[i],
                              .gross = parsed.gross,
                              .fee = parsed.fee,
                              .category = std::move(parsed.category),
                              .currency = std::move(parsed.currency),
                              .warning = model::amountWarning(parsed.amount, parsed.exponent),
                              .transfer = std::move(transfer),
                              .fitid = std::move(parsed.fitid)};
  // An exact or vendor-key rule wins over a fuzzy match, even when that rule has a shape that
  // gives no suggestion.
  if (auto rule = matches_.find(memo); rule != matches_.end()) {
    suggestRule(rule->second, row);
  } else if (auto suggestion = fuzzy_.find(memo); suggestion != fuzzy_.end()) {
    row.fuzzyAccountId = suggestion->second.accountId;
    row.fuzzyCategory = suggestion->second.accountName;
    row.fuzzyScore = suggestion->second.score;
  }
  return row;
}

std::string PreviewRows::currencyWarning() const {
  for (const auto& row : rows_) {
    // Only the first row in another currency is reported, whatever the others hold.
    if (!model::isBookCurrency(row.currency)) return model::currencyWarning(row.currency);
  }
  return "";
}

}  // namespace tallyfox::store
