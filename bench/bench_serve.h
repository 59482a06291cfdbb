// Requests served through App::serve as the program serves them, with streamed answers read
// whole, for the drivers that time endpoints without sockets.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "app/app.h"
#include "router/http.h"

namespace tallyfox::bench {

// The answer to `req` (Host localhost, target its path); a streamed answer's bytes are read
// into `body`, as a client would receive them.
inline router::Response serve(const app::App& app, router::Request req) {
  req.headers.emplace_back("Host", "localhost");
  req.target = req.path;
  router::Response res;
  app.serve(req, res);
  if (res.stream) {
    std::string body;
    res.stream([&body](const char* data, size_t size) {
      body.append(data, size);
      return true;
    });
    res.body = std::move(body);
  }
  return res;
}

// The preview request of a checking statement `csv` into account `accountId`.
inline router::Request statementPreview(const std::string& csv, int64_t accountId) {
  router::Request preview{.method = "POST", .path = "/api/imports/preview"};
  preview.headers.emplace_back("Content-Type", "multipart/form-data; boundary=bench");
  preview.form = {{"format", "", "", "chase_checking"},
                  {"account_id", "", "", std::to_string(accountId)},
                  {"file", "statement.csv", "text/csv", csv}};
  return preview;
}

// The commit request of every row of a preview answer, as the import screen sends them when
// none is categorized by hand.
inline router::Request commitOfEveryRow(const std::string& previewAnswer, int64_t accountId) {
  const auto previewed = nlohmann::json::parse(previewAnswer);
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& row : previewed["rows"])
    rows.push_back({{"date", row["date"]},
                    {"description", row["description"]},
                    {"amount", row["amount"]},
                    {"hash", row["hash"]},
                    {"contra_account_id", nullptr},
                    {"skip", false}});
  nlohmann::json body = {{"format", "chase_checking"},
                         {"account_id", accountId},
                         {"filename", "statement.csv"},
                         {"rows", std::move(rows)}};
  return {.method = "POST", .path = "/api/imports/commit", .body = body.dump()};
}

}  // namespace tallyfox::bench
