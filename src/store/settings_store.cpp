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
  return withConnection(*db_, [&](db::Connection& conn) -> Result<std::string> {
    if (auto kept = keptIfCurrent(conn, key)) return *kept;
    return readKeeping(conn, key);
  });
}

Status SettingsStore::Set(const std::string& key, const std::string& value) const {
  return withConnection(
      *db_, [&](db::Connection& conn) { return execute(conn, kUpsertValue, key, value); });
}

std::optional<std::string> SettingsStore::keptIfCurrent(db::Connection& conn,
                                                        const std::string& key) const {
  // Read without a lock: a commit writes the new counter before it finishes, so an unchanged
  // counter means the kept values are still the latest finished state. Any doubt reads the book.
  auto counter = conn.commitCounter();
  if (!counter || !*counter) return std::nullopt;
  std::lock_guard lock(keptMu_);
  if (keptCounter_ != **counter) return std::nullopt;
  auto found = kept_.find(key);
  if (found == kept_.end()) return std::nullopt;
  return found->second;
}

Result<std::string> SettingsStore::readKeeping(db::Connection& conn, const std::string& key) const {
  // One read transaction: its shared lock holds the counter still while the value is read.
  return inTransaction(
      conn,
      [&]() -> Result<std::string> {
        auto value = valueOr(selectOne(conn, kSelectValue, firstText, key), std::string());
        if (!value) return value;
        auto counter = conn.commitCounter();
        if (!counter) return std::unexpected(counter.error());
        if (*counter) {
          std::lock_guard lock(keptMu_);
          if (keptCounter_ != **counter) {
            kept_.clear();
            keptCounter_ = **counter;
          }
          kept_.insert_or_assign(key, *value);
        }
        return value;
      },
      db::Transaction::Mode::kDeferred);
}

}  // namespace tallyfox::store
