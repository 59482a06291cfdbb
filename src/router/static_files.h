// The built web client compiled into the program, as a read-only file tree.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tallyfox::router {

// One file of the client; `path` is relative to the tree's root ("index.html", "assets/x.js").
struct EmbeddedFile {
  std::string_view path;
  std::string_view content;
};

// Every file of web/dist in byte order of their paths; empty when the client was not built.
const std::vector<EmbeddedFile>& embeddedWebFiles();

}  // namespace tallyfox::router
