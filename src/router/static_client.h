// Serves the embedded web client like a plain file server, with the start-page fallback, cache
// validators and the build's gzip forms.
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
  // every path that names nothing (the client's own routes). Files carry an ETag and answer
  // 304 when If-None-Match names it; hashed files under assets/ may be cached for a year,
  // every other file is revalidated. A file with a gzip form is sent in it when the request's
  // Accept-Encoding takes gzip.
  void serve(const Request& req, Response& res) const;

 private:
  struct File {
    std::string_view content;
    std::string_view gzip;  // empty when the file has no compressed form
    std::string etag;       // strong, quoted: a hash of `content`
  };

  void serveFile(const Request& req, std::string_view path, const File& file, Response& res) const;
  void serveFolder(const Request& req, const std::string& folder, Response& res) const;

  std::map<std::string, File, std::less<>> files_;
  std::set<std::string, std::less<>> folders_;  // "" is the root
};

}  // namespace tallyfox::router
