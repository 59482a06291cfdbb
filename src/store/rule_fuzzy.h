// Fuzzy rule matching in memory: candidate rules tokenized once, then scored against memos.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/rule.h"

namespace tallyfox::store {

// A single rule that fuzzy matching may suggest, as read from the book.
struct RuleCandidate {
  int64_t ruleId = 0;
  std::string normalizedMemo;
  int64_t accountId = 0;
  std::string accountName;
  int64_t hitCount = 0;
  std::string vendorKey;  // as stored; '' when not yet computed
};

// Vendor keys shorter than this never take part in fuzzy matching.
inline constexpr size_t kMinFuzzyVendorKeyBytes = 3;

// The candidates with their vendor keys tokenized and the tokens interned, built once per
// matching call. Immutable after construction, so any thread may score with it.
class FuzzyRuleIndex {
 public:
  // `candidates` in preference order (highest hit count first). A candidate's vendor key is
  // its stored one, else the vendor key of its normalized memo; candidates whose key is
  // shorter than 3 bytes or has no tokens are dropped.
  explicit FuzzyRuleIndex(std::vector<RuleCandidate> candidates);

  bool empty() const { return entries_.empty(); }

  // The candidate whose score against `memo`'s vendor key is highest and at least
  // `minScore`; on equal scores the earlier candidate. The score is the larger of the token
  // Jaccard and the containment score, plus 0.1 for a rule applied at least once, capped at 1.
  std::optional<model::FuzzySuggestion> best(std::string_view memo, double minScore) const;

 private:
  struct Entry {
    RuleCandidate rule;
    std::string vendorKey;  // the one scored
    uint64_t byteMask = 0;  // which bytes the key holds, folded into 64 bits
    size_t tokenCount = 0;
    double hitBoost = 0;
  };

  std::vector<Entry> entries_;
  std::unordered_map<std::string, uint32_t> tokenIds_;
  std::vector<std::vector<uint32_t>> postings_;  // token id -> entries holding it, in order
};

}  // namespace tallyfox::store
