#include "app/book_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/paths.h"

namespace tallyfox::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBookEnding = ".db";

// The first 16 bytes of every SQLite database file.
constexpr std::string_view kBookHeader{"SQLite format 3\0", 16};

// Whether the regular file at `path` is empty or starts as an SQLite database does.
bool emptyOrBook(const std::string& path, off_t size) {
  if (size == 0) return true;
  char header[16] = {};
  std::ifstream file(path, std::ios::binary);
  file.read(header, sizeof header);
  return file.gcount() == sizeof header && std::string_view(header, sizeof header) == kBookHeader;
}

// The checks of a path that exists: a regular file (links followed) that is empty or a book.
Status checkExistingBook(const std::string& path, const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return fail("not a regular file: " + path);
  if (!emptyOrBook(path, info.st_size)) return fail("not a book file: " + path);
  return {};
}

struct FolderEntry {
  std::string name;
  bool isDir = false;
};

// The folder's entries in byte order of their names. A link to a folder counts as a folder,
// so linked folders can be browsed into.
Result<std::vector<FolderEntry>> readFolder(const std::string& folder) {
  auto failed = [&](const std::error_code& ec) {
    return fail("read directory: open " + folder + ": " + ec.message());
  };
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return failed(ec);
  std::vector<FolderEntry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeUnknown;
    entries.push_back({it->path().filename().string(), it->is_directory(typeUnknown)});
  }
  if (ec) return failed(ec);
  std::ranges::sort(entries, {}, &FolderEntry::name);
  return entries;
}

bool isBookFile(const FolderEntry& entry) {
  return !entry.isDir && entry.name.ends_with(kBookEnding);
}

std::string withoutBookEnding(const std::string& name) {
  return name.substr(0, name.size() - kBookEnding.size());
}

}  // namespace

std::string resolveFolder(const std::string& text, const std::string& openPath) {
  if (text.empty()) return openPath.empty() ? "." : parentFolder(openPath);
  if (text != "~" && !text.starts_with("~/")) return text;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return text;
  return text == "~" ? std::string(home) : joinPath(home, text.substr(2));
}

Result<std::vector<model::BookFile>> listBookFiles(const std::string& dirText,
                                                   const std::string& openPath) {
  std::string folder = resolveFolder(dirText, openPath);
  std::string openAbsolute = absolutePath(openPath);
  auto entries = readFolder(folder);
  if (!entries) return std::unexpected(entries.error());

  std::vector<model::BookFile> books;
  for (const auto& entry : *entries) {
    if (!isBookFile(entry)) continue;
    std::string path = joinPath(folder, entry.name);
    books.push_back({withoutBookEnding(entry.name), path, absolutePath(path) == openAbsolute});
  }
  return books;
}

Result<model::BrowseResponse> browseFolder(const std::string& dirText,
                                           const std::string& openPath) {
  std::error_code ec;
  fs::path absolute = fs::absolute(resolveFolder(dirText, openPath), ec);
  if (ec) return fail("resolve path: " + ec.message());
  std::string folder = cleanPath(absolute.string());
  std::string openAbsolute = absolutePath(openPath);
  auto entries = readFolder(folder);
  if (!entries) return std::unexpected(entries.error());

  model::BrowseResponse shown{folder, parentFolder(folder), {}};
  if (shown.parent == folder) shown.parent.clear();
  std::vector<model::BrowseEntry> books;
  for (const auto& entry : *entries) {
    if (entry.name.starts_with('.')) continue;
    std::string path = joinPath(folder, entry.name);
    if (entry.isDir) {
      shown.entries.push_back({entry.name, true, path, false});
    } else if (isBookFile(entry)) {
      books.push_back({withoutBookEnding(entry.name), false, path, path == openAbsolute});
    }
  }
  // The folders came in name order; the books go by the name shown, not the file name.
  std::ranges::stable_sort(books, {}, &model::BrowseEntry::name);
  std::ranges::move(books, std::back_inserter(shown.entries));
  return shown;
}

Status checkBookPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};  // a new book, or a path Open reports
  return checkExistingBook(path, info);
}

Status checkCopySource(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return fail("copy source not found: " + path);
  return checkExistingBook(path, info);
}

}  // namespace tallyfox::app
