// Path helpers shared by the application shell.
#pragma once

#include <string>

namespace tallyfox::app {

// `path` made absolute against the working directory and cleaned; unchanged when that fails.
std::string absolutePath(const std::string& path);

// The last element of `path` without its extension ("acme.backup.db" gives "acme.backup").
std::string bookName(const std::string& path);

}  // namespace tallyfox::app
