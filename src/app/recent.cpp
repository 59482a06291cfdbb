/*
 * Keeps the list of recently opened books as a JSON array in a file under the user's configuration
 * folder. LoadRecent reads the whole file and turns each array entry into a RecentBook through
 * bookFromJSON. SaveRecent serializes the list and replaces the file by writing a uniquely named
 * temporary file and renaming it over the old one. AddRecent joins the two: it puts the new book
 * first, appends the loaded entries except the one with the same absolute path, stops at
 * kMaxRecentBooks, and saves. No state is held between calls; each call rereads the file.
 */
#include "app/recent.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/paths.h"
#include "model/company.h"
#include "util/base64.h"

namespace tallyfox::app {
namespace {

namespace fs = std::filesystem;

// A relative XDG_CONFIG_HOME is ignored in favour of $HOME/.config; with HOME unset or empty the
// result is the relative ".config", resolved against the current directory.
std::string configFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] != '\0' ? std::string(home) + "/.config" : ".config";
}

// A null entry yields a default RecentBook rather than an error. A member that is absent or null
// leaves its field at the default, while any other non-string value fails the whole load.
Result<RecentBook> bookFromJSON(const nlohmann::json& item) {
  if (item.is_null()) return RecentBook{};
  if (!item.is_object()) return fail("recent books: entry is not an object");
  RecentBook book;
  auto textMember = [&](const char* key, std::string& out) -> Status {
    auto found = item.find(key);
    if (found == item.end() || found->is_null()) return {};
    if (!found->is_string()) return fail(std::string("recent books: \"") + key + "\" is not text");
    out = found->get<std::string>();
    return {};
  };
  std::string openedAt;
  std::string pathBytes;
  if (auto ok = textMember("path", book.path); !ok) return std::unexpected(ok.error());
  // A path that is not UTF-8 is kept exactly in base64 beside its readable text.
  if (auto ok = textMember("path_b64", pathBytes); !ok) return std::unexpected(ok.error());
  // When present, path_b64 overrides the readable path, so a path with non-UTF-8 bytes comes back
  // exactly as it was saved.
  if (!pathBytes.empty()) {
    auto exact = util::fromBase64(pathBytes);
    if (!exact) return fail("recent books: \"path_b64\" is not base64");
    book.path = std::move(*exact);
  }
  if (auto ok = textMember("name", book.name); !ok) return std::unexpected(ok.error());
  if (auto ok = textMember("opened_at", openedAt); !ok) return std::unexpected(ok.error());
  // An absent or empty opened_at leaves openedAt default. A non-empty one must parse as RFC 3339,
  // so text such as "yesterday" fails the load.
  if (!openedAt.empty()) {
    auto parsed = util::parseRFC3339(openedAt);
    if (!parsed) return std::unexpected(parsed.error());
    book.openedAt = *parsed;
  }
  return book;
}

// Loops because write may take fewer bytes than asked. An interrupted call (EINTR) is retried,
// while any other error or a write of zero bytes returns false.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string recentFilePath() { return configFolder() + "/tallyfox/recent.json"; }

Result<std::vector<RecentBook>> LoadRecent() {
  std::string path = recentFilePath();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    // Only a file known to be absent counts as an empty list. If existence cannot be checked, or
    // the file exists but cannot be opened, the load fails.
    if (!fs::exists(path, ec) && !ec) return std::vector<RecentBook>{};
    return fail("open " + path + ": cannot read file");
  }
  std::stringstream text;
  text << in.rdbuf();
  // Without exceptions, bad JSON comes back as a discarded value, which the next line turns into
  // an error.
  auto parsed = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return fail("recent books: invalid JSON in " + path);
  std::vector<RecentBook> books;
  if (parsed.is_null()) return books;
  if (!parsed.is_array()) return fail("recent books: " + path + " does not hold a list");
  // One bad entry fails the whole load; no partial list is returned.
  for (const auto& item : parsed) {
    auto book = bookFromJSON(item);
    if (!book) return std::unexpected(book.error());
    books.push_back(std::move(*book));
  }
  return books;
}

Status SaveRecent(const std::vector<RecentBook>& books) {
  fs::path file = recentFilePath();
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return fail("mkdir " + file.parent_path().string() + ": " + ec.message());
  ::chmod(file.parent_path().c_str(), 0755);

  // An ordered_json keeps keys in insertion order, so the written entries list their members in
  // the order they are set below.
  auto list = nlohmann::ordered_json::array();
  for (const auto& book : books) {
    auto entry = nlohmann::ordered_json::object();
    model::putPath(entry, "path", book.path);
    entry["name"] = book.name;
    entry["opened_at"] = util::formatRFC3339(book.openedAt, true);
    list.push_back(std::move(entry));
  }
  // Written beside the file under a name of its own (two programs may save at once), on disk
  // before it is renamed over the list, so a crash never leaves half a list.
  std::string temp = file.string() + ".XXXXXX";
  // mkstemp replaces the six X's in place with a unique suffix and creates the file. temp then
  // holds the real name used by the rename and remove below.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("write " + temp + ": " + std::strerror(errno));
  // Bytes that are not UTF-8 are written as U+FFFD; the exact path is in "path_b64".
  std::string text = list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The && chain stops at the first failing step, so the errno read on the next line belongs to
  // that step. fchmod gives the file 0644 instead of the owner-only mode mkstemp creates it with.
  bool written = writeAll(fd, text) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  // errno is captured before close, which could change it.
  std::string why = std::strerror(errno);
  // close runs even after a failed write so the descriptor is released. A failing close also
  // counts as a failed write.
  written = ::close(fd) == 0 && written;
  if (written) fs::rename(temp, file, ec);
  // Any failure removes the temporary file. The message names the list file when only the rename
  // failed, and the temporary file otherwise.
  if (!written || ec) {
    fs::remove(temp, ec);
    return fail("write " + (written ? file.string() + ": " + ec.message() : temp + ": " + why));
  }
  return {};
}

Status AddRecent(const std::string& path) {
  std::string absolute = absolutePath(path);
  std::vector<RecentBook> books{{absolute, bookName(absolute), util::nowLocal()}};
  // A missing or damaged file reads as an empty list here, so a bad file is replaced rather than
  // blocking the add. With ten stored books and a new path, nine old ones are kept. An already
  // stored path has its old entry skipped, which moves it to the front.
  for (auto& book : LoadRecent().value_or(std::vector<RecentBook>{})) {
    // The size is checked before each push, so the list never grows past kMaxRecentBooks.
    if (books.size() == kMaxRecentBooks) break;
    if (book.path != absolute) books.push_back(std::move(book));
  }
  return SaveRecent(books);
}

}  // namespace tallyfox::app
