#include "model/company.h"

#include <nlohmann/json.hpp>

namespace tallyfox::model {

nlohmann::ordered_json toJSON(const CompanyInfo& info) {
  return {{"name", info.name}, {"path", info.path}, {"business_name", info.businessName}};
}

nlohmann::ordered_json toJSON(const RecentBookEntry& entry) {
  return {{"path", entry.path},
          {"name", entry.name},
          {"opened_at", entry.openedAt},
          {"active", entry.active},
          {"exists", entry.exists}};
}

nlohmann::ordered_json toJSON(const BookFile& book) {
  return {{"name", book.name}, {"path", book.path}, {"active", book.active}};
}

nlohmann::ordered_json toJSON(const BrowseEntry& entry) {
  nlohmann::ordered_json json = {
      {"name", entry.name}, {"is_dir", entry.isDir}, {"path", entry.path}};
  if (entry.active) json["active"] = true;
  return json;
}

nlohmann::ordered_json toJSON(const BrowseResponse& folder) {
  auto entries = nlohmann::ordered_json::array();
  for (const auto& entry : folder.entries) entries.push_back(toJSON(entry));
  return {{"path", folder.path}, {"parent", folder.parent}, {"entries", std::move(entries)}};
}

}  // namespace tallyfox::model
