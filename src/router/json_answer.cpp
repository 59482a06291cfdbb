/*
 * Fills a Response with a JSON answer in one of three ways: encoded at once from a JSON value,
 * taken as already-encoded text, or streamed piece by piece. Each way sets the status and replaces
 * any earlier Content-Type with application/json.
 */
#include "router/json_answer.h"

#include <nlohmann/json.hpp>

#include "util/json_writer.h"

namespace tallyfox::router {

void writeJSON(Response& res, int status, const nlohmann::ordered_json& value) {
  res.status = status;
  res.setHeader("Content-Type", "application/json");
  // Cleared first, so that only this value's text and its newline remain in the body.
  res.body.clear();
  util::appendJSON(res.body, value);
  res.body += '\n';
}

void writeJSONText(Response& res, int status, std::string json) {
  res.status = status;
  res.setHeader("Content-Type", "application/json");
  res.body = std::move(json);
  res.body += '\n';
}

void writeJSONPieces(Response& res, int status, JSONPieces pieces) {
  res.status = status;
  res.setHeader("Content-Type", "application/json");
  // Pieces gather into blocks of at least 64 KiB before each sink call. After a failed send,
  // `open` stays false, no further block is sent, and the emitter returns false so `pieces` can
  // stop. The last partial block goes out together with the trailing newline.
  res.stream = [pieces = std::move(pieces)](const ByteSink& sink) {
    // Blocks of this size keep the chunks few without holding much.
    constexpr size_t kBlock = 64 * 1024;
    std::string block;
    block.reserve(kBlock * 2);
    bool open = true;
    pieces([&](std::string_view piece) {
      block += piece;
      if (block.size() >= kBlock) {
        open = open && sink(block.data(), block.size());
        block.clear();
      }
      return open;
    });
    block += '\n';
    return open && sink(block.data(), block.size());
  };
}

void writeError(Response& res, int status, std::string_view message) {
  writeJSON(res, status, nlohmann::ordered_json{{"error", message}});
}

}  // namespace tallyfox::router
