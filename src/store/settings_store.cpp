#include "store/settings_store.h"

namespace tallyfox::store {
namespace {

constexpr const char* kSelectValue = "SELECT value FROM settings WHERE key = ?";
constexpr const char* kUpsertValue =
    "INSERT INTO settings (key, value) VALUES (?, ?) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

}  // namespace

Result<std::string> SettingsStore::Get(const std::string& key) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto stmt = (*conn)->prepare(kSelectValue);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->bindAll(key).step();
  if (!row) return std::unexpected(row.error());
  return *row ? stmt->text(0) : std::string();
}

Status SettingsStore::Set(const std::string& key, const std::string& value) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto stmt = (*conn)->prepare(kUpsertValue);
  if (!stmt) return std::unexpected(stmt.error());
  return stmt->bindAll(key, value).run();
}

}  // namespace tallyfox::store
