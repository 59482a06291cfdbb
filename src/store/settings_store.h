// Per-book text settings (the business name among them).
#pragma once

#include <memory>
#include <string>

#include "db/database.h"
#include "util/result.h"

namespace tallyfox::store {

// Key/value text settings kept inside the book. Thread-safe; borrows the book handle.
class SettingsStore {
 public:
  explicit SettingsStore(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

  // The stored value; a missing key reads as empty text.
  Result<std::string> Get(const std::string& key) const;
  // Inserts the pair or replaces the stored value.
  Status Set(const std::string& key, const std::string& value) const;

 private:
  std::shared_ptr<db::Database> db_;
};

inline constexpr const char* kBusinessNameKey = "business_name";

}  // namespace tallyfox::store
