// API records of the company endpoints: the open book's identity and the recent books.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

nlohmann::ordered_json toJSON(const CompanyInfo& info);
nlohmann::ordered_json toJSON(const RecentBookEntry& entry);

}  // namespace tallyfox::model
