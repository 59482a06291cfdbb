// The default chart of accounts, copying a chart from another book, the uncategorized account.
#pragma once

#include <string>

#include "db/database.h"
#include "util/result.h"

namespace tallyfox::seed {

// Fills an empty accounts table with the default chart; does nothing when it has rows.
Status SeedAccounts(db::Database& db);

// Fills an empty accounts table with the chart of the book at `sourcePath` (codes, names,
// types, flags and parent links; nothing else). Does nothing when the target has accounts.
// The source is opened read-only, so a mistyped path creates no file.
Status CopyAccountsFrom(db::Database& db, const std::string& sourcePath);

// Makes sure the uncategorized account (model::kUncategorizedCode, "Uncategorized Expense", an
// expense) exists; an existing one is left as it is.
Status EnsureUncategorizedAccount(db::Database& db);

}  // namespace tallyfox::seed
