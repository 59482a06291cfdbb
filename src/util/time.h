// Local calendar dates, YYYY-MM-DD days counted in whole days, and RFC 3339 timestamps.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace tallyfox::util {

// Today's local calendar date as YYYY-MM-DD; every "today" in the program comes from here.
std::string today();

// Pins today() to `date` (YYYY-MM-DD) until called with nullopt. For tests only.
void pinTodayForTesting(std::optional<std::string> date);

// The day written as YYYY-MM-DD (four-digit year, two-digit month and day, a real calendar
// day, nothing after it); nullopt for any other text.
std::optional<std::chrono::sys_days> parseDay(std::string_view text);

// The day as YYYY-MM-DD.
std::string formatDay(std::chrono::sys_days day);

// The month as YYYY-MM.
std::string formatMonth(std::chrono::year_month month);

// The last calendar day of the month.
std::chrono::sys_days lastDayOf(std::chrono::year_month month);

// Today's local calendar date (today()) as a day.
Result<std::chrono::sys_days> localToday();

// A moment together with the UTC offset it was written with.
struct Timestamp {
  std::chrono::system_clock::time_point time;
  int offsetSeconds = 0;
};

// The current moment with the local UTC offset.
Timestamp nowLocal();

// RFC 3339 text: "2026-12-16T07:28:25.5+01:00"; the fraction (up to nine digits, trailing
// zeros dropped) only when `withFraction`; "Z" for a zero offset.
std::string formatRFC3339(const Timestamp& ts, bool withFraction);

// Reads RFC 3339 text with an optional fraction of any length and "Z" or a +hh:mm offset.
Result<Timestamp> parseRFC3339(std::string_view text);

}  // namespace tallyfox::util
