/*
 * Table tests for hasTransferWord's whole-word matching and fourDigitTail's four-digit rule.
 */
#include "store/import_transfer_words.h"

#include <gtest/gtest.h>

namespace tallyfox::store {
namespace {

TEST(HasTransferWord, FindsWholeWordsInAnyCase) {
  struct Case {
    const char* memo;
    bool expected;
  };
  // Lower-case memos match because the memo is upper-cased first; a doubled space misses "AUTO
  // PAY", and any adjoining letter or digit, as in PREPAYMENT or XFER2, blocks a match.
  const Case kCases[] = {
      {"PAYMENT THANK YOU", true},
      {"Online Banking transfer to SAV", true},
      {"chase credit crd autopay", true},
      {"AUTO PAY 0412", true},
      {"ePay/Comcast", true},
      {"XFER-123", true},
      {"ACH TFR", true},
      {"TO SAVINGS", true},
      {"Zelle payment to CONTRACTOR JOE", true},
      {"Thank you", true},
      {"AUTO  PAY", false},  // the phrase has one space
      {"CARDINAL FLOWERS", false},
      {"PAYMENTS DUE", false},
      {"PREPAYMENT", false},
      {"XFER2", false},  // a digit continues the word
      {"ÉCARD", false},  // so does a letter outside ASCII
      {"CARDé", false},
      {"—CARD—", true},  // punctuation outside ASCII bounds it
      {"GROCERY MART", false},
      {"", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.memo);
    EXPECT_EQ(hasTransferWord(c.memo), c.expected);
  }
}

TEST(FourDigitTail, IsTheRunOfFourDigitsEndingTheName) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // The trailing space is trimmed before counting, a non-digit such as "x" ends the run, and runs
  // of three or five digits give empty.
  const Case kCases[] = {
      {"Checking 1234", "1234"}, {"Card x5678", "5678"},
      {"Savings-0042 ", "0042"}, {"Savings 12345", ""},
      {"Card 123", ""},          {"1234 Checking", ""},
      {"Checking", ""},          {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fourDigitTail(c.name), c.expected);
  }
}

}  // namespace
}  // namespace tallyfox::store
