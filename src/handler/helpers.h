// What every handler group shares: JSON answers, the error body, ids, lenient query integers.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "model/json_writer.h"
#include "router/http.h"

namespace tallyfox::handler {

using router::Request;
using router::Response;

// Answers `value` as compact JSON and a newline, with <, >, &, U+2028 and U+2029 escaped
// and invalid UTF-8 replaced by U+FFFD.
void writeJSON(Response& res, int status, const nlohmann::ordered_json& value);

// Answers {"error": message}.
void writeError(Response& res, int status, std::string_view message);

// Answers {"status": "ok"}.
void writeOK(Response& res);

// The path parameter "id" as a signed 64-bit base-10 integer; nullopt when it is not one.
std::optional<int64_t> parseId(const Request& req);

// A query integer read leniently: absent or unreadable gives nullopt.
std::optional<int64_t> queryInt(const Request& req, std::string_view name);

// The JSON text of `value` as writeJSON sends it, without the newline.
using model::encodeJSON;

}  // namespace tallyfox::handler
