/*
 * Table-driven checks of Tokenize and of both similarity scores; each row runs under SCOPED_TRACE
 * with its name or its pair of texts, so a failing row names itself.
 */
#include "store/fuzzy.h"

#include <gtest/gtest.h>

#include <string>

namespace tallyfox::store {
namespace {

TEST(Tokenize, SplitsTrimsAndCollapses) {
  struct Case {
    const char* name;
    const char* text;
    TokenSet tokens;
  };
  // Each row pins one rule of Tokenize: trimming only at word ends, the two-byte minimum, case
  // folding before duplicates collapse, Unicode white space as a separator, and marks outside the
  // trim set kept.
  const Case kCases[] = {
      {"empty", "", {}},
      {"trim marks at both ends", "(ACME), #42 *SQ!", {"ACME", "42", "SQ"}},
      {"marks inside a word stay", "AMAZON.COM A.B", {"AMAZON.COM", "A.B"}},
      {"one-byte words dropped", "A B CD . ?X", {"CD"}},
      {"only marks", "*** ().", {}},
      {"duplicates collapse after upper-casing", "Coffee COFFEE coffee,", {"COFFEE"}},
      {"Unicode white space splits",
       "BLUE\u00A0BOTTLE\u3000COFFEE\u2028BAR",
       {"BLUE", "BOTTLE", "COFFEE", "BAR"}},
      {"length counts bytes", "é x", {"É"}},
      {"other marks are kept", "PG&E -- \"ACME\"", {"PG&E", "--", "\"ACME\""}},
      {"pipe of an ACH key is part of the word",
       "ACME PAYROLL|PAYROLL",
       {"ACME", "PAYROLL|PAYROLL"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tokenize(c.text), c.tokens);
  }
}

TEST(Similarity, ScoresPairsOfVendorKeys) {
  struct Case {
    const char* a;
    const char* b;
    double jaccard;
    double containment;
  };
  // Expected scores are worked by hand: for SHELL OIL against SHELL the token sets share 1 of 2
  // tokens for 0.5, and the shorter text is 5 of 9 bytes for 5/9.
  const Case kCases[] = {
      // Fuzzy matching takes the better of the two as its raw score: 2/3 and 1/3 here.
      {"BLUE BOTTLE", "BLUE BOTTLE COFFEE", 2.0 / 3.0, 11.0 / 18.0},
      {"COFFEE", "BLUE BOTTLE COFFEE", 1.0 / 3.0, 6.0 / 18.0},
      {"BLUE BOTTLE COFFEE", "BLUE BOTTLE COFFEE", 1, 1},
      {"SPOTIFY", "NETFLIX", 0, 0},
      {"COFFEE", "coffee", 1, 0},  // tokens are upper-cased, containment is case-sensitive
      {"BOTTLE BLUE", "BLUE BOTTLE", 1, 0},
      {"SHELL OIL", "SHELL", 0.5, 5.0 / 9.0},
      {"", "BLUE", 0, 0},
      {"", "", 0, 0},
      {"A", "A", 0, 1},  // one-byte words make no tokens
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + " ~ " + c.b);
    // Each pair is scored in both orders, since neither score may depend on the order of its
    // arguments.
    EXPECT_DOUBLE_EQ(TokenJaccard(Tokenize(c.a), Tokenize(c.b)), c.jaccard);
    EXPECT_DOUBLE_EQ(TokenJaccard(Tokenize(c.b), Tokenize(c.a)), c.jaccard);
    EXPECT_DOUBLE_EQ(ContainmentScore(c.a, c.b), c.containment);
    EXPECT_DOUBLE_EQ(ContainmentScore(c.b, c.a), c.containment);
  }
}

}  // namespace
}  // namespace tallyfox::store
