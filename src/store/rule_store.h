// Categorization rules of one book: learning, matching (exact, vendor key, fuzzy), editing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/database.h"
#include "model/rule.h"
#include "store/in_list.h"
#include "util/result.h"

namespace tallyfox::store {

// Rules by the normalized memo they were looked up with.
using RuleMatches = std::unordered_map<std::string, model::Rule>;
// Fuzzy suggestions by the memo they were looked up with.
using FuzzyMatches = std::unordered_map<std::string, model::FuzzySuggestion>;

// The minimum score every caller of FuzzyMatchRules uses.
inline constexpr double kFuzzyMinScore = 0.4;

// One categorization to learn from: an entry memo and the account its line went to.
struct LearnedChoice {
  std::string memo;
  int64_t accountId = 0;
};

// The `categorize_rules` table of one book. Holds only the book handle, so any thread may
// call it; each upsert is a single statement, and only the two batch operations (many
// learnings, many hit counts) open a transaction.
class RuleStore {
 public:
  // `matchBatchSize` bounds the keys bound by one matching query (tests make it small).
  explicit RuleStore(std::shared_ptr<db::Database> db, size_t matchBatchSize = kInListBatch)
      : db_(std::move(db)), matchBatchSize_(matchBatchSize) {}

  // Learns a single rule for the memo's normalized form (nothing when that is empty): a new
  // rule, or the existing one turned single with this account and a fresh vendor key; its
  // id, hit count and last match stay.
  Status UpsertFromCategorize(std::string_view memo, int64_t accountId) const;

  // UpsertFromCategorize for each choice in order, all in one transaction so that a long batch
  // writes the book once; the last choice for a memo decides its rule. A choice the book
  // refuses is skipped and the others are kept; only a failed begin or commit is returned.
  Status UpsertManyFromCategorize(std::span<const LearnedChoice> choices) const;

  // Learns a split rule from the lines of a committed split of `totalAmount` cents: each
  // line's share in hundredths of a percent, truncated, the last taking the remainder so
  // the shares sum to 10000. Nothing is written for an empty normalized memo or a zero total.
  Status UpsertFromSplit(std::string_view memo, std::span<const model::SplitLineItem> splits,
                         int64_t totalAmount) const;

  // The rule for each distinct non-empty key, by exact normalized memo; a key without one
  // borrows the most-hit rule sharing its vendor key, when that key is at least 3 bytes and
  // differs from the key upper-cased. Each result carries the matched rule's own normalized
  // memo. Fails on an exact-match query error or undecodable splits ("unmarshal splits for
  // %q: ..."); a vendor-key query failure only leaves those matches out.
  Result<RuleMatches> MatchRules(std::span<const std::string> normalizedMemos) const;

  // The best single-rule suggestion scoring at least `minScore` for each memo that has one
  // (see FuzzyRuleIndex), keyed by the memo as passed. Reads the rules once per call.
  Result<FuzzyMatches> FuzzyMatchRules(std::span<const std::string> memos, double minScore) const;

  // Counts one automatic use of the rule keyed `normalizedMemo` and stamps the time; no
  // such rule is no change and no error.
  Status IncrementHitCount(std::string_view normalizedMemo) const;

  // IncrementHitCount for each memo in order, in one transaction: a memo listed n times gains
  // n. Only a failed begin or commit is returned.
  Status IncrementHitCounts(std::span<const std::string> normalizedMemos) const;

  // Every rule, most hit first, then most recently updated; split items named from the
  // chart. Fails with "unmarshal splits: ..." on an undecodable splits text.
  Result<std::vector<model::Rule>> List() const;

  // One rule, split items named as stored; nullopt when there is none.
  Result<std::optional<model::Rule>> Get(int64_t id) const;

  // Makes the rule single (when an account is given) or split (when splits are given);
  // fails "either account_id or splits must be provided" otherwise, and "account %d not
  // found" for a single rule's account that does not exist. The rule need not exist.
  Status Update(int64_t id, const model::UpdateRuleRequest& request) const;

  // Fails "rule %d not found" when no rule has the id.
  Status Delete(int64_t id) const;

  // Computes the vendor key of every rule stored without one, one statement per rule.
  Status BackfillVendorKeys() const;

 private:
  std::shared_ptr<db::Database> db_;
  size_t matchBatchSize_;
};

}  // namespace tallyfox::store
