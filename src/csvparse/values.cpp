#include "csvparse/values.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

#include "util/money.h"
#include "util/quote.h"
#include "util/unicode.h"

namespace tallyfox::csvparse {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Drops the digits at the front of `text` and tells how many there were.
size_t skipDigits(std::string_view& text) {
  size_t count = 0;
  while (count < text.size() && isDigit(text[count])) ++count;
  text.remove_prefix(count);
  return count;
}

// Reads between `minDigits` and `maxDigits` digits from the front of `text` into `out`.
bool takeNumber(std::string_view& text, size_t minDigits, size_t maxDigits, int& out) {
  size_t count = 0;
  out = 0;
  while (count < maxDigits && count < text.size() && isDigit(text[count])) {
    out = out * 10 + (text[count] - '0');
    ++count;
  }
  if (count < minDigits) return false;
  text.remove_prefix(count);
  return true;
}

bool takeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

struct YearMonthDay {
  int year = 0;
  int month = 0;
  int day = 0;
};

bool isCalendarDate(const YearMonthDay& d) {
  using namespace std::chrono;
  return year_month_day{year(d.year), month(unsigned(d.month)), day(unsigned(d.day))}.ok();
}

// Three numbers separated by slashes filling all of `text`: one or two digits, one or two, then
// four; or, year first, four, then one or two twice.
bool takeSlashed(std::string_view text, bool yearFirst, int& a, int& b, int& c) {
  const size_t minA = yearFirst ? 4 : 1, maxA = yearFirst ? 4 : 2;
  const size_t minC = yearFirst ? 1 : 4, maxC = yearFirst ? 2 : 4;
  return takeNumber(text, minA, maxA, a) && takeChar(text, '/') && takeNumber(text, 1, 2, b) &&
         takeChar(text, '/') && takeNumber(text, minC, maxC, c) && text.empty();
}

// A slashed date read in `order`; covers zero-padded fields too.
std::optional<YearMonthDay> matchSlashed(std::string_view text, DateOrder order) {
  int a = 0, b = 0, c = 0;
  if (!takeSlashed(text, order == DateOrder::kYearFirst, a, b, c)) return std::nullopt;
  YearMonthDay d;
  switch (order) {
    case DateOrder::kMonthFirst:
      d = {c, a, b};
      break;
    case DateOrder::kDayFirst:
      d = {c, b, a};
      break;
    case DateOrder::kYearFirst:
      d = {a, b, c};
      break;
  }
  if (!isCalendarDate(d)) return std::nullopt;
  return d;
}

// A 24-hour HH:MM:SS filling all of `text`.
bool isTimeOfDay(std::string_view text) {
  int hour, minute, second;
  return takeNumber(text, 2, 2, hour) && takeChar(text, ':') && takeNumber(text, 2, 2, minute) &&
         takeChar(text, ':') && takeNumber(text, 2, 2, second) && text.empty() && hour < 24 &&
         minute < 60 && second < 60;
}

// YYYY-MM-DD, optionally followed by one space and a time of day that is dropped.
std::optional<YearMonthDay> matchIso(std::string_view text) {
  YearMonthDay d;
  if (!(takeNumber(text, 4, 4, d.year) && takeChar(text, '-') && takeNumber(text, 2, 2, d.month) &&
        takeChar(text, '-') && takeNumber(text, 2, 2, d.day) && isCalendarDate(d)))
    return std::nullopt;
  if (text.empty() || (takeChar(text, ' ') && isTimeOfDay(text))) return d;
  return std::nullopt;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

std::string_view withoutSign(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return text;
}

bool isNonFiniteWord(std::string_view text) {
  std::string_view word = withoutSign(text);
  return equalsIgnoringCase(word, "inf") || equalsIgnoringCase(word, "infinity") ||
         equalsIgnoringCase(word, "nan");
}

// Optional sign, digits with an optional fraction (at least one digit), optional exponent.
bool isDecimal(std::string_view text) {
  text = withoutSign(text);
  size_t digits = skipDigits(text);
  if (takeChar(text, '.')) digits += skipDigits(text);
  if (digits == 0) return false;
  if (text.empty()) return true;
  if (!takeChar(text, 'e') && !takeChar(text, 'E')) return false;
  text = withoutSign(text);
  return skipDigits(text) > 0 && text.empty();
}

// For a valid decimal too large or too small for a double: true when it is too small, that is
// when its first significant digit stands below the units place.
bool isBelowOne(std::string_view text) {
  text = withoutSign(text);
  size_t exponentAt = text.find_first_of("eE");
  std::string_view mantissa = text.substr(0, exponentAt);
  size_t point = std::min(mantissa.find('.'), mantissa.size());
  size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return true;
  int64_t place = first < point ? int64_t(point - first - 1) : -int64_t(first - point);
  if (exponentAt == std::string_view::npos) return place < 0;
  std::string_view exponent = text.substr(exponentAt + 1);
  bool negative = exponent.front() == '-';
  int64_t value = 0;
  for (char c : withoutSign(exponent)) {
    value = std::min<int64_t>(value * 10 + (c - '0'), 1'000'000'000);
  }
  return place + (negative ? -value : value) < 0;
}

// Beyond the books' limit; the cell is named by the caller.
std::unexpected<Error> outOfRange() { return fail("out of range"); }

Result<double> readDecimal(std::string_view number) {
  if (isNonFiniteWord(number))
    return fail(fmt::format("{} is not a finite number", util::quote(number)));
  if (!isDecimal(number)) return fail(fmt::format("invalid number {}", util::quote(number)));
  // from_chars takes a leading minus but no plus.
  std::string_view digits = number.front() == '+' ? number.substr(1) : number;
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (isBelowOne(digits)) return 0.0;
    return outOfRange();
  }
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    return fail(fmt::format("invalid number {}", util::quote(number)));
  }
  return value;
}

}  // namespace

Result<std::string> parseDate(std::string_view text, DateOrder order) {
  std::string_view trimmed = util::trimSpace(text);
  std::optional<YearMonthDay> d = matchSlashed(trimmed, order);
  if (!d) d = matchIso(trimmed);
  if (!d) return fail(fmt::format("unrecognized date format: {}", trimmed));
  return fmt::format("{:04}-{:02}-{:02}", d->year, d->month, d->day);
}

std::optional<SlashedFields> slashedFields(std::string_view text) {
  int first = 0, second = 0, year = 0;
  if (!takeSlashed(util::trimSpace(text), false, first, second, year)) return std::nullopt;
  return SlashedFields{first, second};
}

Result<int64_t> parseDollars(std::string_view text) {
  std::string number;
  for (char c : util::trimSpace(text)) {
    if (c != '$' && c != ',') number += c;
  }
  auto value = readDecimal(number);
  if (!value) return std::unexpected(value.error());
  double cents = *value * 100.0;
  // Checked as a double first: only a double strictly between -2^63 and 2^63 rounds to a value
  // that fits in int64_t.
  if (!(cents > -0x1p63 && cents < 0x1p63)) return outOfRange();
  const int64_t rounded = std::llround(cents);
  if (!util::isAmountInRange(rounded)) return outOfRange();
  return rounded;
}

bool writtenWithExponent(std::string_view text) {
  return text.find_first_of("eE") != std::string_view::npos;
}

}  // namespace tallyfox::csvparse
