#include "router/json_answer.h"

#include <nlohmann/json.hpp>

#include "util/json_writer.h"

namespace tallyfox::router {

void writeJSON(Response& res, int status, const nlohmann::ordered_json& value) {
  res.status = status;
  res.setHeader("Content-Type", "application/json");
  res.body = util::encodeJSON(value) + "\n";
}

void writeError(Response& res, int status, std::string_view message) {
  writeJSON(res, status, nlohmann::ordered_json{{"error", message}});
}

}  // namespace tallyfox::router
