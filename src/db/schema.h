// The book file format: every table, column, constraint and index.
#pragma once

#include <string>

namespace tallyfox::db {

// CREATE ... IF NOT EXISTS for every table and its indexes; never alters a table.
std::string schemaScript();

// The imports table with all four statement formats, created under the name imports_new.
std::string importsNewTable();

inline constexpr const char* kVendorKeyIndex =
    "CREATE INDEX IF NOT EXISTS idx_categorize_rules_vendor_key ON categorize_rules(vendor_key)";

}  // namespace tallyfox::db
