// Similarity measures between vendor keys: token sets, their Jaccard score and containment.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace tallyfox::store {

// Distinct upper-case tokens, ordered.
using TokenSet = std::set<std::string, std::less<>>;

// The upper-cased words of `text` (split at white space), each stripped of ".,;:!?*#()" at both
// ends; words shorter than 2 bytes after that are dropped.
TokenSet Tokenize(std::string_view text);

// Shared tokens over all tokens of the two sets, in [0, 1]; 0 when either set is empty.
double TokenJaccard(const TokenSet& a, const TokenSet& b);

// When one text contains the other (case-sensitive), the shorter byte length over the longer;
// else 0, and 0 when either is empty. Equal texts score 1.
double ContainmentScore(std::string_view a, std::string_view b);

}  // namespace tallyfox::store
