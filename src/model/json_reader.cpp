/*
 * Implements the strict body reader. parseObject turns text into a JSON object without throwing,
 * and FieldReader's typed getters share one lookup that treats null like absence. A getter that
 * finds a member of the wrong type returns nullopt and clears ok_, which is never set back, so
 * callers may read all fields and test ok() once.
 */
#include "model/json_reader.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace tallyfox::model {

Result<nlohmann::json> parseObject(std::string_view body) {
  // With exceptions off, malformed text comes back as a discarded value instead of throwing.
  auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return fail("invalid JSON");
  if (parsed.is_null()) return nlohmann::json::object();
  if (!parsed.is_object()) return fail("invalid JSON");
  return parsed;
}

std::optional<int64_t> asInt64(const nlohmann::json& value) {
  // The parser stores non-negative integers as unsigned, so those pass only up to the int64
  // maximum: 9223372036854775808 fails. A float such as 1.0 is not an integer here and fails too.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<int64_t>();
  if (value.is_number_unsigned() &&
      value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return static_cast<int64_t>(value.get<uint64_t>());
  return std::nullopt;
}

const nlohmann::json* FieldReader::member(std::string_view key) const {
  auto found = object_.find(key);
  if (found == object_.end() || found->is_null()) return nullptr;
  return &*found;
}

std::optional<int64_t> FieldReader::integer(std::string_view key) {
  const auto* value = member(key);
  if (value == nullptr) return std::nullopt;
  auto number = asInt64(*value);
  if (!number) ok_ = false;
  return number;
}

std::optional<std::string> FieldReader::text(std::string_view key) {
  const auto* value = member(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) {
    ok_ = false;
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<bool> FieldReader::boolean(std::string_view key) {
  const auto* value = member(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) {
    ok_ = false;
    return std::nullopt;
  }
  return value->get<bool>();
}

const nlohmann::json* FieldReader::array(std::string_view key) {
  const auto* value = member(key);
  // Absent or null gives nullptr without error; only a present member that is not an array clears
  // the flag.
  if (value != nullptr && !value->is_array()) {
    ok_ = false;
    return nullptr;
  }
  return value;
}

}  // namespace tallyfox::model
