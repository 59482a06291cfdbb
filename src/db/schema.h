// The book file format: every table, column, constraint and index.
#pragma once

#include <string>

namespace tallyfox::db {

// CREATE ... IF NOT EXISTS for every table and its indexes; never alters a table.
std::string schemaScript();

// The imports table with all four statement formats, created under the name imports_new.
std::string importsNewTable();

// The per-account, per-day totals of the journal lines and the four triggers that keep them as
// any program writes the book. `day` is the entry's date text as stored; a row whose `lines` is
// 0 may remain after its last line goes. A sum that leaves 64 bits becomes a floating-point
// value (SQLite's integer arithmetic overflows into REAL), which readers refuse as out of range.
inline constexpr const char* kDayTotalsTable = "account_day_totals";
inline constexpr const char* kDayTotalsTriggers[] = {
    "account_day_totals_line_insert", "account_day_totals_line_delete",
    "account_day_totals_line_update", "account_day_totals_entry_date"};

// CREATE TABLE for account_day_totals, then its four CREATE TRIGGERs, as one script.
std::string dayTotalsTableScript();
std::string dayTotalsTriggersScript();

// Adds the totals of the lines with ids in [?1, ?2] to account_day_totals; runs in a few
// slices so building the totals of a large book can report progress.
inline constexpr const char* kAddDayTotalsOfLines = R"sql(
INSERT INTO account_day_totals (account_id, day, debit, credit, lines)
SELECT jl.account_id, je.date, SUM(jl.debit), SUM(jl.credit), COUNT(*)
FROM journal_lines jl CROSS JOIN journal_entries je ON je.id = jl.entry_id
WHERE jl.id BETWEEN ? AND ?
GROUP BY jl.account_id, je.date
ON CONFLICT (account_id, day) DO UPDATE SET debit = debit + excluded.debit,
  credit = credit + excluded.credit, lines = lines + excluded.lines)sql";

// The same one line at a time: a slice whose SUM leaves 64 bits is added this way, so its total
// turns floating-point exactly as the triggers would have made it.
inline constexpr const char* kAddDayTotalsLineByLine = R"sql(
INSERT INTO account_day_totals (account_id, day, debit, credit, lines)
SELECT jl.account_id, je.date, jl.debit, jl.credit, 1
FROM journal_lines jl CROSS JOIN journal_entries je ON je.id = jl.entry_id
WHERE jl.id BETWEEN ? AND ?
ON CONFLICT (account_id, day) DO UPDATE SET debit = debit + excluded.debit,
  credit = credit + excluded.credit, lines = lines + excluded.lines)sql";

inline constexpr const char* kVendorKeyIndex =
    "CREATE INDEX IF NOT EXISTS idx_categorize_rules_vendor_key ON categorize_rules(vendor_key)";

}  // namespace tallyfox::db
