// Test helpers: requests built from a method and a target, and a scoped config folder.
#pragma once

#include <string>

#include "router/http.h"
#include "testutil/scoped_env.h"
#include "testutil/temp_dir.h"

namespace tallyfox::testutil {

// A request for `target` ("/api/x?a=1&b=2") with Host localhost; query values are taken
// as written (tests use no escapes).
inline router::Request makeRequest(std::string method, std::string target, std::string body = "") {
  router::Request req;
  req.method = std::move(method);
  req.target = target;
  size_t q = target.find('?');
  req.path = target.substr(0, q);
  if (q != std::string::npos) {
    std::string query = target.substr(q + 1);
    size_t start = 0;
    while (start < query.size()) {
      size_t amp = query.find('&', start);
      if (amp == std::string::npos) amp = query.size();
      std::string pair = query.substr(start, amp - start);
      size_t eq = pair.find('=');
      req.query.emplace_back(pair.substr(0, eq),
                             eq == std::string::npos ? "" : pair.substr(eq + 1));
      start = amp + 1;
    }
  }
  req.headers.emplace_back("Host", "localhost:3000");
  req.body = std::move(body);
  req.remoteAddr = "127.0.0.1:50000";
  return req;
}

// Points XDG_CONFIG_HOME at a fresh folder for the test's lifetime, so recent books stay
// out of the user's own list.
class ScopedConfigHome {
 public:
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  ScopedEnv env_{"XDG_CONFIG_HOME", dir_.path().string()};
};

}  // namespace tallyfox::testutil
