#include "util/money.h"

#include <fmt/format.h>

namespace tallyfox::util {

Status checkAmountInRange(int64_t cents, std::string_view field) {
  if (isAmountInRange(cents)) return {};
  return fail(fmt::format("{} is out of range (at most {}.{:02})", field, kMaxAmountCents / 100,
                          kMaxAmountCents % 100));
}

}  // namespace tallyfox::util
