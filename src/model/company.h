// API records of the company endpoints: the open book's identity, recent books, book files.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tallyfox::model {

struct CompanyInfo {
  std::string name;  // the book file's name without its extension
  std::string path;  // absolute path of the book file
  std::string businessName;
};

struct RecentBookEntry {
  std::string path;
  std::string name;
  std::string openedAt;  // RFC 3339 to whole seconds, with the stored offset
  bool active = false;   // the book that is open now
  bool exists = false;   // the file is still there
};

// A file ending in ".db" in a listed folder.
struct BookFile {
  std::string name;     // the file name without ".db"
  std::string path;     // the listed folder joined with the file name
  bool active = false;  // the book that is open now
};

// One folder or book file of a browsed folder.
struct BrowseEntry {
  std::string name;  // the folder name, or the file name without ".db"
  bool isDir = false;
  std::string path;     // absolute
  bool active = false;  // the book that is open now; left out of the JSON when false
};

struct BrowseResponse {
  std::string path;                  // the absolute folder shown
  std::string parent;                // empty for a root
  std::vector<BrowseEntry> entries;  // the folders, then the book files
};

// Sets `key` to a path's text (bytes that are not UTF-8 read as U+FFFD when written) and, only
// for such a path, "<key>_b64" to its exact bytes: a reader can name the very file it was given.
void putPath(nlohmann::ordered_json& json, const std::string& key, const std::string& path);

nlohmann::ordered_json toJSON(const CompanyInfo& info);
nlohmann::ordered_json toJSON(const RecentBookEntry& entry);
nlohmann::ordered_json toJSON(const BookFile& book);
nlohmann::ordered_json toJSON(const BrowseEntry& entry);
nlohmann::ordered_json toJSON(const BrowseResponse& folder);

}  // namespace tallyfox::model
