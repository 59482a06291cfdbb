// The largest amount the books take: beyond any small business, and exact in the web client's
// numbers (below 2^53), so no balance built from such amounts can leave 64 bits.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/result.h"

namespace tallyfox::util {

// One trillion dollars, in cents.
inline constexpr int64_t kMaxAmountCents = 100'000'000'000'000;

// Whether `cents` lies within the limit either way.
constexpr bool isAmountInRange(int64_t cents) {
  return cents >= -kMaxAmountCents && cents <= kMaxAmountCents;
}

// Fails "<field> is out of range (at most 1000000000000.00)" for an amount beyond the limit;
// `field` names it as the request does, e.g. "lines[2].debit".
Status checkAmountInRange(int64_t cents, std::string_view field);

// Adds `amount` to `total`; false, leaving `total` as it was, when the sum leaves 64 bits: a
// book written elsewhere may hold sums this program refuses.
bool addWithin64Bits(int64_t& total, int64_t amount);

// The same, failing "<what> is out of range".
Status addToTotal(int64_t& total, int64_t amount, std::string_view what);

}  // namespace tallyfox::util
