/*
 * Tests the UTF-8 helpers one table at a time. toUpper must map one character to one and put
 * U+FFFD for each bad byte. trimSpace must follow the Unicode white-space class, and splitFields
 * must split at runs of that white space. Each case carries a name for SCOPED_TRACE.
 */
#include "util/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallyfox::util {
namespace {

TEST(Unicode, ToUpperUsesSimpleMappingAndReplacesBadBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::string upper;
  };
  // "ß", the ligature and U+1FB3 would grow under full upper-casing, and here each stays one
  // character. Each bad byte gives its own U+FFFD: two for the overlong NUL, three for the encoded
  // surrogate, four beyond U+10FFFF. The length-3 strings keep the embedded NUL.
  const Case kCases[] = {
      {"ASCII", "Blue bottle 42 *#", "BLUE BOTTLE 42 *#"},
      {"accented Latin", "café crème", "CAFÉ CRÈME"},
      {"sharp s has no simple upper case", "straße", "STRAßE"},
      {"ligature stays one character", "\uFB01x", "\uFB01X"},
      {"dotless i", "\u0131", "I"},
      {"title-case digraph", "\u01C5\u01C6", "\u01C4\u01C4"},
      {"Greek with ypogegrammeni maps to one character", "\u1FB3", "\u1FBC"},
      {"final sigma", "\u03C2", "\u03A3"},
      {"invalid lead byte",
       "a\xFF"
       "b",
       "A\uFFFD"
       "B"},
      {"truncated sequence at the end", "a\xC3", "A\uFFFD"},
      {"overlong NUL, one mark per byte", "\xC0\x80", "\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"embedded NUL kept", std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toUpper(c.text), c.upper);
  }
}

TEST(Unicode, TrimSpaceUsesTheWhiteSpaceClass) {
  struct Case {
    const char* name;
    const char* text;
    const char* trimmed;
  };
  // Format characters such as U+200B and U+FEFF, and ASCII controls outside 9 to 13, are not white
  // space. Bad bytes count as text, so " \xA0" loses only its space, and a truncated sequence at
  // the end keeps the space before it.
  const Case kCases[] = {
      {"empty", "", ""},
      {"only white space", " \t\n\v\f\r\u0085\u00A0\u2003\u3000", ""},
      {"ASCII around, inner kept", "  a  b\t", "a  b"},
      {"Unicode separators", "\u00A0\u1680\u2000x y\u202F\u205F\u2028\u2029", "x y"},
      {"next line", "\u0085x\u0085", "x"},
      {"control characters are not space", "\x1Fx\x1C", "\x1Fx\x1C"},
      {"zero-width space is not space", "\u200Bx\uFEFF", "\u200Bx\uFEFF"},
      {"bad bytes are not space", " \xFF x \xC3 ", "\xFF x \xC3"},
      {"ASCII", " \t\r\n\v\fAmount \t", "Amount"},
      {"inner spaces stay", "  UBER   *TRIP  ", "UBER   *TRIP"},
      {"no-break space and ideographic space",
       "\xC2\xA0"
       "a b\xE3\x80\x80",
       "a b"},
      {"next line and line separator", "\xC2\x85x\xE2\x80\xA8", "x"},
      {"byte-order mark is not space",
       "\xEF\xBB\xBF"
       "Date ",
       "\xEF\xBB\xBF"
       "Date"},
      {"only spaces", " \xC2\xA0 ", ""},
      {"invalid UTF-8 stops trimming", " \xA0", "\xA0"},
      {"truncated sequence at the end", "a \xE3\x80", "a \xE3\x80"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trimSpace(c.text), c.trimmed);
  }
}

TEST(Unicode, SplitFieldsAtWhiteSpaceRuns) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string_view> fields;
  };
  // Expected fields are compared by content with the returned views. A zero-width space does not
  // split a word, and a bad byte stays inside its word.
  const Case kCases[] = {
      {"empty", "", {}},
      {"only white space", " \u00A0 \u3000", {}},
      {"mixed runs", "  a  b\tc\u00A0d\u3000\u2028e ", {"a", "b", "c", "d", "e"}},
      {"zero-width space joins", "x\u200By", {"x\u200By"}},
      {"bad bytes stay in their word",
       "a\xFF"
       "b \xC3",
       {"a\xFF"
        "b",
        "\xC3"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitFields(c.text), c.fields);
  }
}

}  // namespace
}  // namespace tallyfox::util
