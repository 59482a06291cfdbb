// Fractional figures in JSON the way the client's number reader and other books expect them.
#pragma once

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace tallyfox::model {

// A whole value is written without a fraction (50, not 50.0); others as the shortest text
// that reads back as the same double (-66.7, 0.97).
inline nlohmann::ordered_json jsonNumber(double value) {
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < kExactIntegers)
    return static_cast<int64_t>(value);
  return value;
}

}  // namespace tallyfox::model
