// Per-book text settings (the business name among them).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "db/database.h"
#include "util/result.h"

namespace tallyfox::store {

// Key/value text settings kept inside the book. Thread-safe; borrows the book handle.
// The values read are kept with the book's commit counter: while the counter on disk is unchanged
// no commit has finished since they were read, by this program or another, so a read costs one
// header read instead of the book's file locks. Only the keys read are kept (the table also holds
// per-import lists that can be large).
class SettingsStore {
 public:
  explicit SettingsStore(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

  // The stored value; a missing key reads as empty text.
  Result<std::string> Get(const std::string& key) const;
  // Inserts the pair or replaces the stored value.
  Status Set(const std::string& key, const std::string& value) const;

 private:
  // The kept value of `key` when the book's counter still matches the kept ones.
  std::optional<std::string> keptIfCurrent(db::Connection& conn, const std::string& key) const;
  // Reads `key` in one read transaction and keeps it with the counter read inside.
  Result<std::string> readKeeping(db::Connection& conn, const std::string& key) const;

  std::shared_ptr<db::Database> db_;
  mutable std::mutex keptMu_;
  mutable uint32_t keptCounter_ = 0;                           // guarded by keptMu_, as kept_
  mutable std::unordered_map<std::string, std::string> kept_;  // the keys read at keptCounter_
};

inline constexpr const char* kBusinessNameKey = "business_name";

}  // namespace tallyfox::store
