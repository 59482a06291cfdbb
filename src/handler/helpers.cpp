/*
 * Implements the shared handler helpers; path ids and query integers both go through one strict
 * parser that allows one leading plus and refuses empty text, overflow and any other character.
 */
#include "handler/helpers.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace tallyfox::handler {
namespace {

std::optional<int64_t> parseInt64(std::string_view text) {
  int64_t value = 0;
  // Only one '+' is stripped, because from_chars takes no plus sign; "++7" and " 7" still fail.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void writeOK(Response& res) { writeJSON(res, 200, nlohmann::ordered_json{{"status", "ok"}}); }

void writeRefusal(Response& res, const store::Refusal& refusal) {
  writeError(res, refusal.kind == store::Refusal::Kind::kConflict ? 409 : 400, refusal.message);
}

std::optional<int64_t> parseId(const Request& req) { return parseInt64(req.param("id")); }

std::optional<int64_t> queryInt(const Request& req, std::string_view name) {
  return parseInt64(req.queryValue(name));
}

}  // namespace tallyfox::handler
