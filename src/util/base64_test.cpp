/*
 * Checks every padding length both ways with one table. It also checks that decoding refuses short
 * groups, excess or misplaced padding, characters outside the alphabet, padding before the last
 * group, and '-' or '_'.
 */
#include "util/base64.h"

#include <gtest/gtest.h>

namespace tallyfox::util {
namespace {

TEST(Base64, EncodesAndDecodesEveryPaddingLength) {
  struct Case {
    std::string_view bytes;
    const char* text;
  };
  const Case kCases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"caf\xE9.db", "Y2Fm6S5kYg=="},
      {std::string_view("\0\xFF\xFE", 3), "AP/+"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(toBase64(c.bytes), c.text);
    EXPECT_EQ(fromBase64(c.text), std::string(c.bytes));
  }
}

TEST(Base64, RefusesWhatIsNotPaddedStandardBase64) {
  for (const char* text : {"Zg", "Zg=", "Z===", "Zg=a", "Zm9v!A==", "Zg==Zg==", "-_8="}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(fromBase64(text), std::nullopt);
  }
}

}  // namespace
}  // namespace tallyfox::util
