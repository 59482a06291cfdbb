// The program's one compact JSON encoding, shared by API answers and JSON stored in books.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tallyfox::util {

// `value` as compact JSON with <, >, &, U+2028 and U+2029 written as \u003c, \u003e, \u0026,
// \u2028 and \u2029, and invalid UTF-8 replaced by U+FFFD. Never fails.
std::string encodeJSON(const nlohmann::ordered_json& value);

// The same encoding appended to `out`: long answers are written piece by piece, so a long list
// never stands as one JSON tree beside its text.
void appendJSON(std::string& out, const nlohmann::ordered_json& value);

}  // namespace tallyfox::util
