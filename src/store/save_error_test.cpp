/*
 * Checks how saveError rewords SQLite constraint messages for a write statement. UNIQUE and NOT
 * NULL messages name their first column. A CHECK names the written table joined to the first
 * identifier of its expression, and a foreign key failure names only the table. Other errors, and
 * failures of statements that write nothing, pass through unchanged.
 */
#include "store/save_error.h"

#include <gtest/gtest.h>

namespace tallyfox::store {
namespace {

TEST(SaveError, ConstraintFailuresNameTheTableAndColumn) {
  struct Case {
    const char* message;
    const char* sql;
    const char* want;
  };
  // Worked cases: "t.a, t.b" is cut at the comma; the CHECK expression's opening parenthesis is
  // skipped to reach debit; "imports(filename" ends the table name at the parenthesis; INSERT OR
  // IGNORE counts as a write.
  const Case kCases[] = {
      {"UNIQUE constraint failed: accounts.code", "INSERT INTO accounts (code) VALUES (?)",
       "could not save: accounts.code is invalid"},
      {"UNIQUE constraint failed: t.a, t.b", "INSERT INTO t (a, b) VALUES (?, ?)",
       "could not save: t.a is invalid"},
      {"NOT NULL constraint failed: journal_entries.date", "UPDATE journal_entries SET date = ?",
       "could not save: journal_entries.date is invalid"},
      {"CHECK constraint failed: (debit > 0 AND credit = 0) OR (debit = 0 AND "
       "credit > 0)",
       "INSERT INTO journal_lines (entry_id, account_id, debit, credit, memo) "
       "VALUES (?, ?, ?, ?, ?)",
       "could not save: journal_lines.debit is invalid"},
      {"CHECK constraint failed: format IN ('generic')",
       "INSERT INTO imports(filename, format) VALUES (?, ?)",
       "could not save: imports.format is invalid"},
      {"CHECK constraint failed: rule_type IN ('single', 'split')",
       "INSERT OR IGNORE INTO categorize_rules (rule_type) VALUES (?)",
       "could not save: categorize_rules.rule_type is invalid"},
      {"FOREIGN KEY constraint failed", "DELETE FROM journal_lines WHERE entry_id = ?",
       "could not save: journal_lines is invalid"},
      // Not constraint failures, or not of a write: left as they are.
      {"database is locked", "INSERT INTO accounts (code) VALUES (?)", "database is locked"},
      {"CHECK constraint failed: x > 0", "SELECT 1", "CHECK constraint failed: x > 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(saveError(Error{c.message}, c.sql).message, c.want);
  }
}

}  // namespace
}  // namespace tallyfox::store
