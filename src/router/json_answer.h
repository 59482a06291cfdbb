// JSON answers: the one way an answer body is written as JSON, and the error body.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "router/http.h"

namespace tallyfox::router {

// Answers `value` as compact JSON and a newline, with <, >, &, U+2028 and U+2029 escaped
// and invalid UTF-8 replaced by U+FFFD.
void writeJSON(Response& res, int status, const nlohmann::ordered_json& value);

// Answers `json`, a JSON text already in the encoding writeJSON gives, and a newline: for answers
// whose parts are encoded one by one rather than built as one JSON value.
void writeJSONText(Response& res, int status, std::string json);

// Takes each encoded piece of a JSON text in order; false when the client has gone.
using JSONEmitter = std::function<bool(std::string_view piece)>;
// Writes a JSON text piece by piece to `emit`.
using JSONPieces = std::function<void(const JSONEmitter& emit)>;

// Answers the JSON text `pieces` writes, sent in blocks as it is made and ended by a newline:
// an answer as long as a whole statement is never held in memory at once.
void writeJSONPieces(Response& res, int status, JSONPieces pieces);

// Answers {"error": message}.
void writeError(Response& res, int status, std::string_view message);

}  // namespace tallyfox::router
