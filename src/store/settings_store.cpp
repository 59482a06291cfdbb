#include "store/settings_store.h"

#include "store/query.h"

namespace tallyfox::store {
namespace {

constexpr const char* kSelectAll = "SELECT key, value FROM settings";
constexpr const char* kUpsertValue =
    "INSERT INTO settings (key, value) VALUES (?, ?) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

}  // namespace

Result<std::string> SettingsStore::Get(const std::string& key) const {
  return withConnection(*db_, [&](db::Connection& conn) -> Result<std::string> {
    auto values = keptIfCurrent(conn);
    if (!values) {
      auto read = readAll(conn);
      if (!read) return std::unexpected(read.error());
      values = std::move(*read);
    }
    auto found = values->find(key);
    return found == values->end() ? std::string() : found->second;
  });
}

Status SettingsStore::Set(const std::string& key, const std::string& value) const {
  return withConnection(
      *db_, [&](db::Connection& conn) { return execute(conn, kUpsertValue, key, value); });
}

std::shared_ptr<const SettingsStore::Values> SettingsStore::keptIfCurrent(
    db::Connection& conn) const {
  // Read without a lock: a commit writes the new counter before it finishes, so an unchanged
  // counter means the kept copy is still the latest finished state. Any doubt reads the table.
  auto counter = conn.commitCounter();
  if (!counter || !*counter) return nullptr;
  std::lock_guard lock(keptMu_);
  if (!kept_ || kept_->commitCounter != **counter) return nullptr;
  return kept_->values;
}

Result<std::shared_ptr<const SettingsStore::Values>> SettingsStore::readAll(
    db::Connection& conn) const {
  // One read transaction: its shared lock holds the counter still while the table is read.
  return inTransaction(
      conn,
      [&]() -> Result<std::shared_ptr<const Values>> {
        auto values = std::make_shared<Values>();
        auto read = selectEach(conn, kSelectAll, [&](const db::Statement& row) {
          values->emplace(row.text(0), row.text(1));
        });
        if (!read) return std::unexpected(read.error());
        auto counter = conn.commitCounter();
        if (!counter) return std::unexpected(counter.error());
        if (*counter) {
          std::lock_guard lock(keptMu_);
          kept_ = Kept{**counter, values};
        }
        return values;
      },
      db::Transaction::Mode::kDeferred);
}

}  // namespace tallyfox::store
