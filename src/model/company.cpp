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

}  // namespace tallyfox::model
