/*
 * Checks FuzzyRuleIndex::best against plainBest, a direct score-every-candidate version, on 300
 * random candidate rules and 2000 random memos at three thresholds. The fixed seed makes every run
 * draw the same phrases.
 */
#include "store/rule_fuzzy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "store/fuzzy.h"
#include "store/memo_key.h"

namespace tallyfox::store {
namespace {

// Scores every candidate the plain way, one by one, as the matching rules read.
std::optional<model::FuzzySuggestion> plainBest(const std::vector<RuleCandidate>& candidates,
                                                std::string_view memo, double minScore) {
  const std::string memoKey = VendorKey(memo);
  if (memoKey.size() < 3) return std::nullopt;
  const TokenSet memoTokens = Tokenize(memoKey);
  if (memoTokens.empty()) return std::nullopt;
  std::optional<model::FuzzySuggestion> best;
  double bestScore = 0;
  for (const auto& c : candidates) {
    const std::string key = c.vendorKey.empty() ? VendorKey(c.normalizedMemo) : c.vendorKey;
    const TokenSet tokens = Tokenize(key);
    // Skipped candidates match those the index drops when it is built.
    if (key.size() < 3 || tokens.empty()) continue;
    const double jaccard = TokenJaccard(memoTokens, tokens);
    const double cont = ContainmentScore(memoKey, key);
    const double raw = cont > jaccard ? cont : jaccard;
    // hitCount 1 gives log2(2) / 10 = 0.1; any higher count is capped at 0.1 too.
    double boost = c.hitCount <= 0 ? 0 : std::log2(static_cast<double>(c.hitCount) + 1) / 10;
    if (boost > 0.1) boost = 0.1;
    double score = raw + boost;
    if (score > 1.0) score = 1.0;
    // Strictly greater, so on equal scores the earlier candidate wins, as in the index.
    if (score >= minScore && score > bestScore) {
      bestScore = score;
      best = model::FuzzySuggestion{c.accountId, c.accountName, c.ruleId, score, c.normalizedMemo};
    }
  }
  return best;
}

TEST(FuzzyRuleIndex, ChoosesWhatPlainScoringChooses) {
  const std::vector<std::string> kWords = {
      "BLUE", "BOTTLE", "COFFEE", "SHELL", "OIL",   "AMAZON", "MKTPL",      "HOME", "DEPOT",
      "UBER", "TRIP",   "CAFE",   "SQ *",  "#0412", "1234",   "BLUEBOTTLE", "CO",   "A"};
  // std::mt19937 is fully specified by the standard, so this seed gives the same sequence on every
  // platform.
  std::mt19937 random(20240105);
  auto phrase = [&] {
    std::string text;
    // Phrases of one to four words drawn from a small vocabulary, so memos often share tokens or
    // contain one another.
    const int words = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < words; ++i) {
      if (i > 0) text += ' ';
      text += kWords[random() % kWords.size()];
    }
    return text;
  };

  std::vector<RuleCandidate> candidates;
  for (int i = 0; i < 300; ++i) {
    std::string memo = phrase();
    // About a quarter of the candidates have no stored key, which exercises the fallback to the
    // key of the memo.
    std::string stored = random() % 4 == 0 ? "" : VendorKey(memo);
    candidates.push_back({i + 1, memo, 100 + i % 7, "Account " + std::to_string(i % 7),
                          static_cast<int64_t>(random() % 4), stored});
  }
  const FuzzyRuleIndex index(candidates);
  int suggested = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string memo = phrase();
    SCOPED_TRACE(memo);
    // 0.0 accepts any scored candidate, 0.9 rejects most, and 0.4 lies between.
    for (double minScore : {0.4, 0.0, 0.9}) {
      auto expected = plainBest(candidates, memo, minScore);
      EXPECT_EQ(index.best(memo, minScore), expected);
      suggested += expected.has_value();
    }
  }
  // Guards against data that only tests misses.
  EXPECT_GT(suggested, 1000) << "the data must exercise matches, not only misses";
}

}  // namespace
}  // namespace tallyfox::store
