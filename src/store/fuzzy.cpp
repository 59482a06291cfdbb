/*
 * Scores how alike two vendor keys are. Tokenize turns text into an ordered set of upper-cased,
 * trimmed words, and TokenJaccard measures how much two such sets overlap. ContainmentScore
 * compares the raw texts byte for byte, case included.
 */
#include "store/fuzzy.h"

#include <cstddef>
#include <utility>

#include "util/unicode.h"

namespace tallyfox::store {
namespace {

constexpr std::string_view kTokenTrim = ".,;:!?*#()";
// Counted in bytes, so one two-byte UTF-8 letter such as É survives while a lone ASCII letter does
// not.
constexpr std::size_t kMinTokenBytes = 2;

}  // namespace

TokenSet Tokenize(std::string_view text) {
  TokenSet tokens;
  const std::string upper = util::toUpper(text);
  for (const std::string_view word : util::splitFields(upper)) {
    // The trim characters are ASCII, so cutting at them never splits a character.
    const auto first = word.find_first_not_of(kTokenTrim);
    if (first == std::string_view::npos) continue;
    const auto last = word.find_last_not_of(kTokenTrim);
    const std::string_view token = word.substr(first, last - first + 1);
    if (token.size() >= kMinTokenBytes) tokens.emplace(token);
  }
  return tokens;
}

double TokenJaccard(const TokenSet& a, const TokenSet& b) {
  if (a.empty() || b.empty()) return 0;
  // Both sets are ordered, so one merge walk counts the shared tokens.
  std::size_t shared = 0;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end() && ib != b.end();) {
    if (*ia < *ib) {
      ++ia;
    } else if (*ib < *ia) {
      ++ib;
    } else {
      ++shared;
      ++ia;
      ++ib;
    }
  }
  // Size of the union: BLUE BOTTLE against BLUE BOTTLE COFFEE gives 2 + 3 − 2 = 3, so the score is
  // 2/3.
  const std::size_t all = a.size() + b.size() - shared;
  return static_cast<double>(shared) / static_cast<double>(all);
}

double ContainmentScore(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return 0;
  // After the swap a is the shorter text; texts of equal length contain each other only when they
  // are equal.
  if (a.size() > b.size()) std::swap(a, b);
  if (!b.contains(a)) return 0;
  return static_cast<double>(a.size()) / static_cast<double>(b.size());
}

}  // namespace tallyfox::store
