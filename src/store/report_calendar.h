// Calendar dates of the reports as YYYY-MM-DD texts, counted in whole days and free of time zones.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace tallyfox::store {

// The day written as YYYY-MM-DD (four-digit year, two-digit month and day, a real calendar
// day, nothing after it); nullopt for any other text.
std::optional<std::chrono::sys_days> parseDay(std::string_view text);

// The day as YYYY-MM-DD.
std::string formatDay(std::chrono::sys_days day);

// Today's local calendar date (util::today()) as a day.
Result<std::chrono::sys_days> localToday();

}  // namespace tallyfox::store
