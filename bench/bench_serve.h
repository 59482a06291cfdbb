// Requests served through App::serve as the program serves them, with streamed answers read
// whole, for the drivers that time endpoints without sockets.
#pragma once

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

}  // namespace tallyfox::bench
