// The built web client compiled into the program, as a read-only file tree.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tallyfox::router {

// One file of the client; `path` is relative to the tree's root ("index.html", "assets/x.js").
// `gzip` holds `content` compressed at build time, for text files where that is smaller; it is
// empty otherwise.
struct EmbeddedFile {
  std::string_view path;
  std::string_view content;
  std::string_view gzip = {};
};

// Every file of web/dist in byte order of their paths; empty when the client was not built.
const std::vector<EmbeddedFile>& embeddedWebFiles();

}  // namespace tallyfox::router
