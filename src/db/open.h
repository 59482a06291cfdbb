// Opening a book: connection settings, the upgrade steps for older books, the schema.
#pragma once

#include <memory>
#include <string>

#include "db/database.h"
#include "util/result.h"

namespace tallyfox::db {

// Opens or creates the book at `path` and brings its schema up to date. The caller owns
// the handle and closes it; on failure nothing stays open.
Result<std::shared_ptr<Database>> Open(const std::string& path);

}  // namespace tallyfox::db
