#include "util/quote.h"

#include <gtest/gtest.h>

#include "util/unicode.h"

namespace tallyfox::util {
namespace {

TEST(TrimSpace, DropsUnicodeWhiteSpaceAtBothEnds) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view trimmed;
  };
  const Case kCases[] = {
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

TEST(Quote, EscapesWhatIsNotPrintable) {
  struct Case {
    const char* name;
    std::string_view text;
    const char* quoted;
  };
  const Case kCases[] = {
      {"plain", "12.50", R"("12.50")"},
      {"empty", "", R"("")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"controls", "\t\n\r\x01\x7f", R"("\t\n\r\x01\x7f")"},
      {"printable non-ASCII kept",
       "caf\xC3\xA9 \xC2\xA3"
       "5",
       "\"caf\xC3\xA9 \xC2\xA3"
       "5\""},
      {"no-break space and BOM escaped", "\xC2\xA0\xEF\xBB\xBF", R"("\u00a0\ufeff")"},
      {"invalid bytes", "a\xFF\xC3", R"("a\xff\xc3")"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quote(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace tallyfox::util
