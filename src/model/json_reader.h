// Strict reading of JSON request bodies into request records.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace tallyfox::model {

// Parses a request body that must hold a JSON object; `null` counts as an empty object.
Result<nlohmann::json> parseObject(std::string_view body);

// Reads members of one JSON object. A member that is absent or null reads as nullopt; a
// member of the wrong type (an integer that is not a JSON integer within 64 bits, say)
// also reads as nullopt and marks the whole object invalid. Unknown members are ignored.
class FieldReader {
 public:
  explicit FieldReader(const nlohmann::json& object) : object_(object) {}

  std::optional<int64_t> integer(std::string_view key);
  std::optional<std::string> text(std::string_view key);
  std::optional<bool> boolean(std::string_view key);
  // The member when it is an array; nullptr when absent or null.
  const nlohmann::json* array(std::string_view key);

  bool ok() const { return ok_; }

 private:
  const nlohmann::json* member(std::string_view key) const;

  const nlohmann::json& object_;
  bool ok_ = true;
};

// A JSON value as a 64-bit integer, when it is a JSON integer within range.
std::optional<int64_t> asInt64(const nlohmann::json& value);

}  // namespace tallyfox::model
