#include "model/company.h"

#include <nlohmann/json.hpp>

#include "model/json_list.h"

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
  return {{"path", folder.path}, {"parent", folder.parent}, {"entries", listOf(folder.entries)}};
}

}  // namespace tallyfox::model
