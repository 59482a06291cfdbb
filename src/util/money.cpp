/*
 * Checks amounts against kMaxAmountCents and adds amounts to totals, reporting a sum that leaves
 * 64 bits as an error instead of letting it wrap.
 */
#include "util/money.h"

#include <fmt/format.h>

namespace tallyfox::util {

Status checkAmountInRange(int64_t cents, std::string_view field) {
  if (isAmountInRange(cents)) return {};
  // kMaxAmountCents splits into 1000000000000 dollars and 0 cents, printed as "00".
  return fail(fmt::format("{} is out of range (at most {}.{:02})", field, kMaxAmountCents / 100,
                          kMaxAmountCents % 100));
}

bool addWithin64Bits(int64_t& total, int64_t amount) {
  int64_t sum = 0;
  // The builtin computes the sum as if its range were unlimited and reports whether it fits; total
  // is assigned only when it does.
  if (__builtin_add_overflow(total, amount, &sum)) return false;
  total = sum;
  return true;
}

Status addToTotal(int64_t& total, int64_t amount, std::string_view what) {
  if (!addWithin64Bits(total, amount)) return fail(fmt::format("{} is out of range", what));
  return {};
}

}  // namespace tallyfox::util
