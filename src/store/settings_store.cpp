#include "store/settings_store.h"

#include "store/query.h"

namespace tallyfox::store {
namespace {

constexpr const char* kSelectValue = "SELECT value FROM settings WHERE key = ?";
constexpr const char* kUpsertValue =
    "INSERT INTO settings (key, value) VALUES (?, ?) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

}  // namespace

Result<std::string> SettingsStore::Get(const std::string& key) const {
  return withConnection(*db_, [&](db::Connection& conn) {
    return valueOr(selectOne(conn, kSelectValue, firstText, key), std::string());
  });
}

Status SettingsStore::Set(const std::string& key, const std::string& value) const {
  return withConnection(
      *db_, [&](db::Connection& conn) { return execute(conn, kUpsertValue, key, value); });
}

}  // namespace tallyfox::store
