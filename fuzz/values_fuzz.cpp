// Fuzz target: the cell value parsers (dates in every order, slashed fields, dollars, the
// date_format code) over the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "csvparse/statement.h"
#include "csvparse/values.h"

namespace {

using namespace tallyfox::csvparse;

constexpr int64_t kLimitCents = 100'000'000'000'000;

bool isIsoDate(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (date[i] < '0' || date[i] > '9') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (DateOrder order : {DateOrder::kMonthFirst, DateOrder::kDayFirst, DateOrder::kYearFirst}) {
    auto date = parseDate(text, order);
    if (!date) continue;
    // A date read is written YYYY-MM-DD, and reading that again gives it back unchanged.
    if (!isIsoDate(*date)) __builtin_trap();
    auto again = parseDate(*date, order);
    if (!again || *again != *date) __builtin_trap();
  }
  (void)slashedFields(text);
  if (auto cents = parseDollars(text); cents && (*cents > kLimitCents || *cents < -kLimitCents))
    __builtin_trap();
  (void)parseDateFormat(text);
  return 0;
}
