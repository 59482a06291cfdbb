/*
 * Writes the company endpoints' records as JSON objects, sending every path through putPath, so a
 * path whose bytes are not UTF-8 also carries a base64 copy of its exact bytes. Members appear in
 * the order they are set, since ordered_json keeps insertion order.
 */
#include "model/company.h"

#include <nlohmann/json.hpp>

#include "model/json_list.h"
#include "util/base64.h"
#include "util/unicode.h"

namespace tallyfox::model {

void putPath(nlohmann::ordered_json& json, const std::string& key, const std::string& path) {
  json[key] = path;
  // For example a Latin-1 name such as "/books/caf\xe9.db" is not UTF-8, so it gets both "path"
  // and "path_b64".
  if (!util::isValidUTF8(path)) json[key + "_b64"] = util::toBase64(path);
}

nlohmann::ordered_json toJSON(const CompanyInfo& info) {
  nlohmann::ordered_json json = {{"name", info.name}};
  putPath(json, "path", info.path);
  json["business_name"] = info.businessName;
  return json;
}

nlohmann::ordered_json toJSON(const RecentBookEntry& entry) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  putPath(json, "path", entry.path);
  json["name"] = entry.name;
  json["opened_at"] = entry.openedAt;
  json["active"] = entry.active;
  json["exists"] = entry.exists;
  return json;
}

nlohmann::ordered_json toJSON(const BookFile& book) {
  nlohmann::ordered_json json = {{"name", book.name}};
  putPath(json, "path", book.path);
  json["active"] = book.active;
  return json;
}

nlohmann::ordered_json toJSON(const BrowseEntry& entry) {
  nlohmann::ordered_json json = {{"name", entry.name}, {"is_dir", entry.isDir}};
  putPath(json, "path", entry.path);
  // Left out when false, so only the open book carries the member.
  if (entry.active) json["active"] = true;
  return json;
}

nlohmann::ordered_json toJSON(const BrowseResponse& folder) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  putPath(json, "path", folder.path);
  // A root's parent is empty, which is valid UTF-8, so it never gets "parent_b64".
  putPath(json, "parent", folder.parent);
  json["entries"] = listOf(folder.entries);
  return json;
}

}  // namespace tallyfox::model
