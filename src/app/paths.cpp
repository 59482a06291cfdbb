#include "app/paths.h"

#include <filesystem>

namespace tallyfox::app {

std::string absolutePath(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  std::string clean = absolute.lexically_normal().string();
  while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  return clean;
}

std::string bookName(const std::string& path) {
  std::string last = path.substr(path.find_last_of('/') + 1);
  size_t dot = last.rfind('.');
  return dot == std::string::npos ? last : last.substr(0, dot);
}

}  // namespace tallyfox::app
