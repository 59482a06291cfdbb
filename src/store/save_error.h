// A database's refusal of a write, reworded as the program's own message.
#pragma once

#include <string_view>

#include "util/result.h"

namespace tallyfox::store {

// For a constraint failure of statement `sql`, "could not save: <table>.<column> is invalid":
// the column SQLite names (UNIQUE, NOT NULL), else the first name in the failed CHECK
// expression on the table `sql` writes, else that table alone (a foreign key, which SQLite
// does not name). Any other error is returned unchanged. Writers check what they can before
// writing; this is the net for the rest.
Error saveError(const Error& error, std::string_view sql);

}  // namespace tallyfox::store
