/*
 * Provides calendar days, months and RFC 3339 timestamps on top of std::chrono. today reads the
 * local date unless a date is pinned under pinMu, and localToday parses whatever today returns
 * through parseDay. A Timestamp keeps a UTC time point beside its offset: formatRFC3339 adds the
 * offset back to print local wall-clock fields, and parseRFC3339 subtracts it from the written
 * fields. readDigits is the fixed-width digit reader shared by both parsers.
 */
#include "util/time.h"

#include <fmt/format.h>

#include <ctime>
#include <mutex>

namespace tallyfox::util {
namespace {

// Guards pinnedToday, which pinTodayForTesting writes and today reads.
std::mutex pinMu;
std::optional<std::string> pinnedToday;

using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

bool readDigits(std::string_view text, size_t pos, size_t count, int& out) {
  // Fails past the end of the text and accepts only ASCII digits, so a sign or a space is refused;
  // "2026" gives 2026.
  if (pos + count > text.size()) return false;
  out = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::string today() {
  {
    std::lock_guard lock(pinMu);
    // The lock is held only for this check; reading the clock needs no lock.
    if (pinnedToday) return *pinnedToday;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return fmt::format("{:04}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void pinTodayForTesting(std::optional<std::string> date) {
  std::lock_guard lock(pinMu);
  pinnedToday = std::move(date);
}

std::optional<std::chrono::sys_days> parseDay(std::string_view text) {
  int year, month, day;
  // The exact length of 10 refuses trailing text, such as a time after the date.
  if (text.size() != 10 || !readDigits(text, 0, 4, year) || text[4] != '-' ||
      !readDigits(text, 5, 2, month) || text[7] != '-' || !readDigits(text, 8, 2, day))
    return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year(year),
                                   std::chrono::month(static_cast<unsigned>(month)),
                                   std::chrono::day(static_cast<unsigned>(day))};
  // Rejects well-formed text that is not a real day, such as 2023-02-29 or month 13.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

std::string formatDay(std::chrono::sys_days day) {
  std::chrono::year_month_day date{day};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::string formatMonth(std::chrono::year_month month) {
  return fmt::format("{}-{:02}", static_cast<int>(month.year()),
                     static_cast<unsigned>(month.month()));
}

std::chrono::sys_days lastDayOf(std::chrono::year_month month) {
  // year_month_day_last converts to sys_days; February 2024 gives the 29th.
  return std::chrono::year_month_day_last{month.year(), std::chrono::month_day_last{month.month()}};
}

Result<std::chrono::sys_days> localToday() {
  std::string text = today();
  auto day = parseDay(text);
  // This fails only when a pinned date is not a real YYYY-MM-DD day.
  if (!day) return fail("today's date \"" + text + "\" is not YYYY-MM-DD");
  return *day;
}

Timestamp nowLocal() {
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is in seconds east of UTC, for example 3600 at UTC+1.
  return Timestamp{now, static_cast<int>(local.tm_gmtoff)};
}

std::string formatRFC3339(const Timestamp& ts, bool withFraction) {
  // Adding the offset turns the UTC moment into local wall-clock time, whose calendar fields are
  // the ones printed.
  auto shifted = ts.time + seconds(ts.offsetSeconds);
  // floor is used rather than a cast, so moments before 1970 still land on the right day.
  auto days = std::chrono::floor<std::chrono::days>(shifted);
  std::chrono::year_month_day ymd{days};
  auto sinceMidnight = std::chrono::floor<nanoseconds>(shifted - days);
  std::chrono::hh_mm_ss<nanoseconds> hms{sinceMidnight};

  std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", int(ymd.year()),
                                 unsigned(ymd.month()), unsigned(ymd.day()), hms.hours().count(),
                                 hms.minutes().count(), hms.seconds().count());
  if (withFraction && hms.subseconds().count() != 0) {
    std::string fraction = fmt::format("{:09}", hms.subseconds().count());
    // A fraction of 500000000 ns prints as "500000000" and trims to "5".
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += '.' + fraction;
  }
  if (ts.offsetSeconds == 0) return text + "Z";
  // Only hours and minutes of the offset are printed, and any seconds are dropped; -18000 gives
  // "-05:00".
  int off = ts.offsetSeconds < 0 ? -ts.offsetSeconds : ts.offsetSeconds;
  return text + fmt::format("{}{:02}:{:02}", ts.offsetSeconds < 0 ? '-' : '+', off / 3600,
                            off % 3600 / 60);
}

Result<Timestamp> parseRFC3339(std::string_view text) {
  auto bad = [&] { return fail(fmt::format("parsing time \"{}\": not RFC 3339", text)); };
  int year, month, day, hour, minute, second;
  // 20 is the length of the shortest form, "YYYY-MM-DDTHH:MM:SSZ".
  if (text.size() < 20 || !readDigits(text, 0, 4, year) || text[4] != '-' ||
      !readDigits(text, 5, 2, month) || text[7] != '-' || !readDigits(text, 8, 2, day) ||
      (text[10] != 'T' && text[10] != 't') || !readDigits(text, 11, 2, hour) || text[13] != ':' ||
      !readDigits(text, 14, 2, minute) || text[16] != ':' || !readDigits(text, 17, 2, second))
    return bad();
  std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(month),
                                  std::chrono::day(day)};
  // A second of 60 is refused, so leap seconds are not read.
  if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return bad();

  size_t pos = 19;
  int64_t nanos = 0;
  if (pos < text.size() && text[pos] == '.') {
    size_t start = ++pos;
    // The first fraction digit counts tenths of a second, so ".5" adds 5*100000000. After nine
    // digits the scale is 0, so further digits are accepted but add nothing.
    int64_t scale = 100000000;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      nanos += (text[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
    // A dot must be followed by at least one digit.
    if (pos == start) return bad();
  }
  int offset = 0;
  // 'Z' is taken only as the last character of the text.
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z') && pos + 1 == text.size()) {
    offset = 0;
  } else {
    int oh, om;
    // An offset is exactly six characters and must end the text; no offset at all also fails here.
    if (pos + 6 != text.size() || (text[pos] != '+' && text[pos] != '-') ||
        !readDigits(text, pos + 1, 2, oh) || text[pos + 3] != ':' ||
        !readDigits(text, pos + 4, 2, om) || oh > 23 || om > 59)
      return bad();
    offset = (oh * 3600 + om * 60) * (text[pos] == '-' ? -1 : 1);
  }
  auto local = std::chrono::sys_days(ymd) + std::chrono::hours(hour) +
               std::chrono::minutes(minute) + seconds(second) + nanoseconds(nanos);
  // The written fields are local time, so subtracting the offset gives UTC: "07:28:25.5+01:00" is
  // stored as 06:28:25.5 UTC with offset 3600.
  return Timestamp{system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
                       local.time_since_epoch())) -
                       seconds(offset),
                   offset};
}

}  // namespace tallyfox::util
