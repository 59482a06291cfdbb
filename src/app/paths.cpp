/*
 * String helpers for slash-separated paths, each normalised with cleanPath's lexical rules without
 * touching the file system; only absolutePath consults the working directory.
 */
#include "app/paths.h"

#include <filesystem>

namespace tallyfox::app {

std::string absolutePath(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return cleanPath(absolute.string());
}

std::string cleanPath(const std::string& path) {
  std::string clean = std::filesystem::path(path).lexically_normal().string();
  while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  return clean.empty() ? "." : clean;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  return cleanPath(folder.empty() ? name : folder + "/" + name);
}

std::string parentFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return cleanPath(path.substr(0, slash));
}

std::string bookName(const std::string& path) {
  // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is kept.
  std::string last = path.substr(path.find_last_of('/') + 1);
  size_t dot = last.rfind('.');
  return dot == std::string::npos ? last : last.substr(0, dot);
}

}  // namespace tallyfox::app
