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
  pinTodayForTesting("2024-03-31");
  EXPECT_EQ(today(), "2024-03-31");
  pinTodayForTesting(std::nullopt);
  EXPECT_EQ(today().size(), 10u);
}

}  // namespace
}  // namespace tallyfox::util
