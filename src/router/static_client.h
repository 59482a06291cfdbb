// Serves the embedded web client like a plain file server, with the start-page fallback.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "router/http.h"
#include "router/static_files.h"

namespace tallyfox::router {

// Read-only over the files it was given; safe for any number of threads.
class StaticClient {
 public:
  explicit StaticClient(const std::vector<EmbeddedFile>& files);

  // Answers a GET outside /api: a file, a folder listing, a redirect, or index.html for
  // every path that names nothing (the client's own routes).
  void serve(const Request& req, Response& res) const;

 private:
  void serveFolder(const std::string& folder, Response& res) const;

  std::map<std::string, std::string_view, std::less<>> files_;
  std::set<std::string, std::less<>> folders_;  // "" is the root
};

}  // namespace tallyfox::router
