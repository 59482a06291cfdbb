// Per-book text settings (the business name among them).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "db/database.h"
#include "util/result.h"

namespace tallyfox::store {

// Key/value text settings kept inside the book. Thread-safe; borrows the book handle.
// Reads are served from a copy of the whole (small) table kept with the book's commit counter:
// while the counter on disk is unchanged no commit has finished since the copy was read, by this
// program or another, so a read costs one header read instead of the book's file locks.
class SettingsStore {
 public:
  explicit SettingsStore(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

  // The stored value; a missing key reads as empty text.
  Result<std::string> Get(const std::string& key) const;
  // Inserts the pair or replaces the stored value.
  Status Set(const std::string& key, const std::string& value) const;

 private:
  using Values = std::map<std::string, std::string, std::less<>>;
  struct Kept {
    uint32_t commitCounter;
    std::shared_ptr<const Values> values;
  };

  // The kept copy when the book's counter still matches it, else nullptr.
  std::shared_ptr<const Values> keptIfCurrent(db::Connection& conn) const;
  // Reads the whole table in one read transaction and keeps it with the counter read inside.
  Result<std::shared_ptr<const Values>> readAll(db::Connection& conn) const;

  std::shared_ptr<db::Database> db_;
  mutable std::mutex keptMu_;
  mutable std::optional<Kept> kept_;
};

inline constexpr const char* kBusinessNameKey = "business_name";

}  // namespace tallyfox::store
