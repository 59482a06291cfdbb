// Path helpers shared by the application shell.
#pragma once

#include <string>

namespace tallyfox::app {

// `path` made absolute against the working directory and cleaned; unchanged when that fails.
std::string absolutePath(const std::string& path);

// `path` without "." and ".." elements, repeated or trailing slashes; "." when nothing is left.
std::string cleanPath(const std::string& path);

// `folder` and `name` joined with a slash and cleaned; just `name` cleaned when `folder` is empty.
std::string joinPath(const std::string& folder, const std::string& name);

// Everything but the last element of a clean path: "/a" for "/a/b", "/" for "/a" and for "/",
// "." for a single relative element.
std::string parentFolder(const std::string& path);

// The last element of `path` without its extension ("acme.backup.db" gives "acme.backup").
std::string bookName(const std::string& path);

}  // namespace tallyfox::app
