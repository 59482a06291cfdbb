/*
 * One table checks quote against plain, empty and escaped text, controls, printable non-ASCII kept
 * as bytes, unprintable non-ASCII escaped, and invalid bytes.
 */
#include "util/quote.h"

#include <gtest/gtest.h>

namespace tallyfox::util {
namespace {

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
