#include "app/recent.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/paths.h"

namespace tallyfox::app {
namespace {

namespace fs = std::filesystem;

std::string configFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] != '\0' ? std::string(home) + "/.config" : ".config";
}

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
  if (auto ok = textMember("path", book.path); !ok) return std::unexpected(ok.error());
  if (auto ok = textMember("name", book.name); !ok) return std::unexpected(ok.error());
  if (auto ok = textMember("opened_at", openedAt); !ok) return std::unexpected(ok.error());
  if (!openedAt.empty()) {
    auto parsed = util::parseRFC3339(openedAt);
    if (!parsed) return std::unexpected(parsed.error());
    book.openedAt = *parsed;
  }
  return book;
}

}  // namespace

std::string recentFilePath() { return configFolder() + "/tallyfox/recent.json"; }

Result<std::vector<RecentBook>> LoadRecent() {
  std::string path = recentFilePath();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (!fs::exists(path, ec) && !ec) return std::vector<RecentBook>{};
    return fail("open " + path + ": cannot read file");
  }
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return fail("recent books: invalid JSON in " + path);
  std::vector<RecentBook> books;
  if (parsed.is_null()) return books;
  if (!parsed.is_array()) return fail("recent books: " + path + " does not hold a list");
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

  auto list = nlohmann::ordered_json::array();
  for (const auto& book : books) {
    list.push_back({{"path", book.path},
                    {"name", book.name},
                    {"opened_at", util::formatRFC3339(book.openedAt, true)}});
  }
  // Written beside the file and renamed over it, so a crash never leaves half a list.
  fs::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << list.dump(2);
    if (!out.flush()) return fail("write " + temp.string() + ": cannot write file");
  }
  ::chmod(temp.c_str(), 0644);
  fs::rename(temp, file, ec);
  if (ec) return fail("write " + file.string() + ": " + ec.message());
  return {};
}

Status AddRecent(const std::string& path) {
  std::string absolute = absolutePath(path);
  std::vector<RecentBook> books{{absolute, bookName(absolute), util::nowLocal()}};
  for (auto& book : LoadRecent().value_or(std::vector<RecentBook>{})) {
    if (books.size() == kMaxRecentBooks) break;
    if (book.path != absolute) books.push_back(std::move(book));
  }
  return SaveRecent(books);
}

}  // namespace tallyfox::app
