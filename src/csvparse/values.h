// Readers of statement cell values: dates into YYYY-MM-DD, dollar amounts into cents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace tallyfox::csvparse {

// How a date written with slashes is read: month first (M/D/YYYY), day first (D/M/YYYY) or year
// first (YYYY/M/D).
enum class DateOrder { kMonthFirst, kDayFirst, kYearFirst };

// The date in `text` (surrounding white space ignored) written YYYY-MM-DD. Accepted, the first
// match winning: a slashed date in `order` (one or two digits for month and day, four for the
// year), YYYY-MM-DD HH:MM:SS (24-hour time, read and dropped) and YYYY-MM-DD; only real calendar
// dates match. Otherwise fails with "unrecognized date format: <trimmed text>".
Result<std::string> parseDate(std::string_view text, DateOrder order = DateOrder::kMonthFirst);

// The two leading fields of a D/M/YYYY-shaped date (one or two digits each, then a four-digit
// year), as written; nullopt for any other text. Guessing a file's date order reads these.
struct SlashedFields {
  int first = 0;
  int second = 0;
};
std::optional<SlashedFields> slashedFields(std::string_view text);

// The amount in `text` in cents. Surrounding white space is ignored and every "$" and "," removed;
// the rest must be a decimal number (optional sign, digits, optional fraction, optional exponent).
// It is read as a double, multiplied by 100 in double arithmetic and rounded half away from zero,
// so "1.005" gives 100 and "0.125" gives 13: stored row hashes depend on exactly these values.
// Infinities and not-a-number words are rejected, and amounts beyond the books' limit fail
// "out of range".
Result<int64_t> parseDollars(std::string_view text);

// Whether an amount parseDollars read was written with an exponent ("2e5", "1.5E+3").
bool writtenWithExponent(std::string_view text);

}  // namespace tallyfox::csvparse
