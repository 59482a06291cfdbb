#include "store/rule_fuzzy.h"

#include <algorithm>
#include <cmath>

#include "store/fuzzy.h"
#include "store/memo_key.h"

namespace tallyfox::store {
namespace {

constexpr double kMaxHitBoost = 0.1;
constexpr double kMaxScore = 1.0;

// Rules applied before rank higher: log2(hits + 1) / 10, at most 0.1.
double hitBoost(int64_t hitCount) {
  if (hitCount <= 0) return 0;
  return std::min(std::log2(static_cast<double>(hitCount) + 1) / 10, kMaxHitBoost);
}

// What ContainmentScore gives when one key contains the other; an upper bound otherwise.
double lengthRatio(size_t a, size_t b) {
  return static_cast<double>(std::min(a, b)) / static_cast<double>(std::max(a, b));
}

// The bytes of `text` folded into 64 bits: a text can only contain another whose mask is a
// subset of its own, which rules out most substring searches at the cost of one AND.
uint64_t byteMask(std::string_view text) {
  uint64_t mask = 0;
  for (unsigned char c : text) mask |= uint64_t{1} << (c % 64);
  return mask;
}

// False when neither key can contain the other.
bool mayContain(std::string_view a, uint64_t aMask, std::string_view b, uint64_t bMask) {
  return a.size() <= b.size() ? (aMask & ~bMask) == 0 : (bMask & ~aMask) == 0;
}

}  // namespace

FuzzyRuleIndex::FuzzyRuleIndex(std::vector<RuleCandidate> candidates) {
  for (auto& candidate : candidates) {
    std::string key =
        candidate.vendorKey.empty() ? VendorKey(candidate.normalizedMemo) : candidate.vendorKey;
    if (key.size() < kMinFuzzyVendorKeyBytes) continue;
    TokenSet tokens = Tokenize(key);
    if (tokens.empty()) continue;
    const auto index = static_cast<uint32_t>(entries_.size());
    for (const auto& token : tokens) {
      auto [found, added] = tokenIds_.try_emplace(token, static_cast<uint32_t>(postings_.size()));
      if (added) postings_.emplace_back();
      postings_[found->second].push_back(index);
    }
    const uint64_t mask = byteMask(key);
    const double boost = hitBoost(candidate.hitCount);
    entries_.push_back({std::move(candidate), std::move(key), mask, tokens.size(), boost});
  }
}

std::optional<model::FuzzySuggestion> FuzzyRuleIndex::best(std::string_view memo,
                                                           double minScore) const {
  const std::string memoKey = VendorKey(memo);
  if (memoKey.size() < kMinFuzzyVendorKeyBytes) return std::nullopt;
  const TokenSet memoTokens = Tokenize(memoKey);
  if (memoTokens.empty()) return std::nullopt;
  const uint64_t memoMask = byteMask(memoKey);

  // Shared tokens per candidate through the postings, instead of a set walk per candidate.
  std::vector<uint32_t> shared(entries_.size(), 0);
  for (const auto& token : memoTokens) {
    if (auto found = tokenIds_.find(token); found != tokenIds_.end())
      for (uint32_t index : postings_[found->second]) ++shared[index];
  }

  const Entry* bestEntry = nullptr;
  double bestScore = 0;
  auto wins = [&](double score) { return score >= minScore && score > bestScore; };
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    const size_t common = shared[i];
    // The same quotient TokenJaccard computes.
    double raw = common == 0
                     ? 0.0
                     : static_cast<double>(common) /
                           static_cast<double>(memoTokens.size() + entry.tokenCount - common);
    // The substring search is skipped when even a hit could not win, or could not be.
    const double ratio = lengthRatio(memoKey.size(), entry.vendorKey.size());
    if (ratio > raw && wins(std::min(ratio + entry.hitBoost, kMaxScore)) &&
        mayContain(memoKey, memoMask, entry.vendorKey, entry.byteMask))
      raw = std::max(raw, ContainmentScore(memoKey, entry.vendorKey));
    const double score = std::min(raw + entry.hitBoost, kMaxScore);
    if (wins(score)) {
      bestEntry = &entry;
      bestScore = score;
    }
  }
  if (bestEntry == nullptr) return std::nullopt;
  const RuleCandidate& rule = bestEntry->rule;
  return model::FuzzySuggestion{rule.accountId, rule.accountName, rule.ruleId, bestScore,
                                rule.normalizedMemo};
}

}  // namespace tallyfox::store
