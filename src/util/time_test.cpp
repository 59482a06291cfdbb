/*
 * Tests the time helpers. RFC 3339 timestamps must survive a parse and format round trip, with and
 * without fractional seconds, and keep the offset they were written with. Malformed timestamps and
 * days must be rejected. today() and localToday() must follow a pinned date until the pin is
 * cleared, and months must give their text and their last day. Each loop wraps its input in
 * SCOPED_TRACE so that a failure names the case.
 */
#include "util/time.h"

#include <gtest/gtest.h>

namespace tallyfox::util {
namespace {

TEST(RFC3339, RoundTripsKeepingTheOffset) {
  struct Case {
    const char* text;
    const char* withFraction;
    const char* wholeSeconds;
  };
  // Trailing zeros of a fraction are dropped, so ".000100000" formats as ".0001". Without the
  // fraction the seconds are cut, not rounded: "25.5" formats as "25".
  const Case kCases[] = {
      {"2026-12-16T07:28:25.123456789Z", "2026-12-16T07:28:25.123456789Z", "2026-12-16T07:28:25Z"},
      {"2026-12-16T07:28:25.5+01:00", "2026-12-16T07:28:25.5+01:00", "2026-12-16T07:28:25+01:00"},
      {"2024-02-29T23:59:59-05:30", "2024-02-29T23:59:59-05:30", "2024-02-29T23:59:59-05:30"},
      {"2026-01-01T00:00:00.000100000Z", "2026-01-01T00:00:00.0001Z", "2026-01-01T00:00:00Z"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    auto ts = parseRFC3339(c.text);
    ASSERT_TRUE(ts.has_value()) << ts.error().message;
    EXPECT_EQ(formatRFC3339(*ts, true), c.withFraction);
    EXPECT_EQ(formatRFC3339(*ts, false), c.wholeSeconds);
  }
}

TEST(RFC3339, RejectsWhatIsNotATimestamp) {
  // Rejected in order: an empty string, a bare date, a space in place of "T", 30 February, a
  // missing offset, a dot with no digits, hour 24, and an offset without its colon.
  const char* kBad[] = {"",
                        "2026-12-16",
                        "2026-12-16 07:28:25Z",
                        "2026-02-30T00:00:00Z",
                        "2026-12-16T07:28:25",
                        "2026-12-16T07:28:25.Z",
                        "2026-12-16T24:00:00Z",
                        "2026-12-16T07:28:25+0100"};
  for (const char* text : kBad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseRFC3339(text).has_value());
  }
}

TEST(Today, FollowsThePinnedDate) {
  // The pin is stored as given, so a malformed pin only shows up when localToday() parses it, and
  // its error quotes the pinned text.
  pinTodayForTesting("2024-03-31");
  EXPECT_EQ(today(), "2024-03-31");
  auto day = localToday();
  ASSERT_TRUE(day.has_value()) << day.error().message;
  EXPECT_EQ(formatDay(*day), "2024-03-31");
  pinTodayForTesting("31/03/2024");
  day = localToday();
  ASSERT_FALSE(day.has_value());
  EXPECT_EQ(day.error().message, "today's date \"31/03/2024\" is not YYYY-MM-DD");
  // Clearing the pin returns to the real date, so only the YYYY-MM-DD length of 10 is checked.
  pinTodayForTesting(std::nullopt);
  EXPECT_EQ(today().size(), 10u);
}

TEST(Day, ReadsAndWritesRealCalendarDaysOnly) {
  const char* kDays[] = {"2024-02-29", "0001-01-01", "9999-12-31", "2023-12-31"};
  for (const char* text : kDays) {
    SCOPED_TRACE(text);
    auto day = parseDay(text);
    ASSERT_TRUE(day.has_value());
    EXPECT_EQ(formatDay(*day), text);
  }
  // Parsed days subtract to a std::chrono::days count. 2024 is a leap year, so 28 February to 1
  // March is 2 days.
  EXPECT_EQ(*parseDay("2024-03-01") - *parseDay("2024-02-28"), std::chrono::days(2));
  // Rejected: 29 February in a non-leap year, months 13 and 0, a one-digit month, other separators
  // or field orders, a trailing space, a letter in place of a digit, and a sign in place of a year
  // digit.
  const char* kBad[] = {"",           "2023-02-29", "2024-13-01",  "2024-00-10", "2024-1-01",
                        "2024/01/01", "01/02/2024", "2024-01-01 ", "2024-01-0a", "+024-01-01"};
  for (const char* text : kBad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseDay(text).has_value());
  }
}

TEST(Month, LastDayAndText) {
  using std::chrono::year;
  struct Case {
    std::chrono::year_month month;
    const char* text;
    const char* lastDay;
  };
  // lastDayOf follows leap years: February 2024 ends on the 29th and February 2023 on the 28th.
  const Case kCases[] = {
      {year(2024) / 2, "2024-02", "2024-02-29"},
      {year(2023) / 2, "2023-02", "2023-02-28"},
      {year(2025) / 4, "2025-04", "2025-04-30"},
      {year(2025) / 12, "2025-12", "2025-12-31"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatMonth(c.month), c.text);
    EXPECT_EQ(formatDay(lastDayOf(c.month)), c.lastDay);
  }
}

}  // namespace
}  // namespace tallyfox::util
