// JSON answers: the one way an answer body is written as JSON, and the error body.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "router/http.h"

namespace tallyfox::router {

// Answers `value` as compact JSON and a newline, with <, >, &, U+2028 and U+2029 escaped
// and invalid UTF-8 replaced by U+FFFD.
void writeJSON(Response& res, int status, const nlohmann::ordered_json& value);

// Answers {"error": message}.
void writeError(Response& res, int status, std::string_view message);

}  // namespace tallyfox::router
