// What every handler group shares: JSON answers, the error body, ids, lenient query integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "router/http.h"
#include "router/json_answer.h"
#include "store/refusal.h"

namespace tallyfox::handler {

using router::Request;
using router::Response;

// JSON answers and the error body, written the router's one way.
using router::writeError;
using router::writeJSON;

// Answers {"status": "ok"}.
void writeOK(Response& res);

// Answers a store's refusal: 400 for a request naming what is not there, 409 for a conflict.
void writeRefusal(Response& res, const store::Refusal& refusal);

// The path parameter "id" as a signed 64-bit base-10 integer; nullopt when it is not one.
std::optional<int64_t> parseId(const Request& req);

// A query integer read leniently: absent or unreadable gives nullopt.
std::optional<int64_t> queryInt(const Request& req, std::string_view name);

}  // namespace tallyfox::handler
