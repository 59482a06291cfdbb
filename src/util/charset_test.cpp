/*
 * One table covers ASCII, the Latin letters of 0xA0-0xFF, the remapped 0x80-0x9F bytes, an
 * unassigned byte kept as its C1 control, and the no-break space 0xA0.
 */
#include "util/charset.h"

#include <gtest/gtest.h>

namespace tallyfox::util {
namespace {

TEST(Windows1252ToUTF8, ConvertsEachRangeOfBytes) {
  struct Case {
    const char* name;
    std::string_view input;
    std::string_view want;
  };
  const Case kCases[] = {
      {"ascii unchanged", "Caf\x65 <NAME>", "Cafe <NAME>"},
      {"latin letters", "Caf\xE9 M\xFCller", "Caf\u00e9 M\u00fcller"},
      {"high controls mapped", "\x80 \x93quote\x94 \x99", "\u20ac \u201cquote\u201d \u2122"},
      {"unassigned byte kept as control", "\x81", "\u0081"},
      {"no-break space", "a\xA0z", "a\u00a0z"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(windows1252ToUTF8(c.input), c.want);
  }
}

}  // namespace
}  // namespace tallyfox::util
