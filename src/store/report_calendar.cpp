/*
 * Reads and writes calendar days as YYYY-MM-DD text, and reads today's local date through the same
 * parser.
 */
#include "store/report_calendar.h"

#include <fmt/format.h>

#include "util/time.h"

namespace tallyfox::store {
namespace {

std::optional<unsigned> readDigits(std::string_view text) {
  unsigned value = 0;
  for (char c : text) {
    // Any non-digit, a sign or space included, rejects the field; callers pass at most four
    // characters, so value cannot overflow.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

}  // namespace

std::optional<std::chrono::sys_days> parseDay(std::string_view text) {
  // Length and both dashes are checked first, so the fixed substr positions below are in range;
  // "01/02/2024" fails here at text[4].
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto year = readDigits(text.substr(0, 4));
  auto month = readDigits(text.substr(5, 2));
  auto day = readDigits(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                   std::chrono::month(*month), std::chrono::day(*day)};
  // ok() rejects a month of 13 or a day past the month's end, such as 2023-02-29.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

std::string formatDay(std::chrono::sys_days day) {
  std::chrono::year_month_day date{day};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

Result<std::chrono::sys_days> localToday() {
  std::string text = util::today();
  auto day = parseDay(text);
  if (!day) return fail("today's date \"" + text + "\" is not YYYY-MM-DD");
  return *day;
}

}  // namespace tallyfox::store
