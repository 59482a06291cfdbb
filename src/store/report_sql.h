// The SQL the reports run, shared with the benchmark that times it against the endpoints.
#pragma once

namespace tallyfox::store::report_sql {

// The range is read off the entries' date index first, so a short range touches only its own
// lines; CROSS JOIN keeps SQLite from reordering the join.
inline constexpr const char* kPnLSums = R"sql(
SELECT a.id, a.code, a.name, a.account_type, a.placeholder,
       COALESCE(SUM(jl.debit), 0), COALESCE(SUM(jl.credit), 0)
FROM journal_entries je
CROSS JOIN journal_lines jl ON jl.entry_id = je.id
CROSS JOIN accounts a ON a.id = jl.account_id
WHERE je.date >= ? AND je.date <= ?
  AND a.account_type IN ('income', 'cogs', 'expense', 'other_income', 'other_expense')
  AND a.placeholder = 0
GROUP BY a.id
HAVING COALESCE(SUM(jl.debit), 0) - COALESCE(SUM(jl.credit), 0) <> 0
ORDER BY a.code)sql";

// Every account, placeholders too: the profit-and-loss rows only feed the net income. A balance
// sheet reads nearly every line, so it scans the lines in storage order instead of seeking
// them entry by entry through the date index (five times faster on a 500,000-line book).
inline constexpr const char* kBalanceSheetSums = R"sql(
SELECT a.id, a.code, a.name, a.account_type, a.placeholder,
       COALESCE(SUM(jl.debit), 0), COALESCE(SUM(jl.credit), 0)
FROM journal_lines jl
CROSS JOIN journal_entries je ON je.id = jl.entry_id
CROSS JOIN accounts a ON a.id = jl.account_id
WHERE je.date <= ?
GROUP BY a.id
ORDER BY a.code)sql";

// Income and expense of each month of the window, in one pass over the window's lines.
inline constexpr const char* kMonthFigures = R"sql(
SELECT strftime('%Y-%m', je.date),
       COALESCE(SUM(CASE WHEN a.account_type IN ('income', 'other_income')
                         THEN jl.credit - jl.debit ELSE 0 END), 0),
       COALESCE(SUM(CASE WHEN a.account_type IN ('expense', 'cogs', 'other_expense')
                         THEN jl.debit - jl.credit ELSE 0 END), 0)
FROM journal_entries je
CROSS JOIN journal_lines jl ON jl.entry_id = je.id
CROSS JOIN accounts a ON a.id = jl.account_id
WHERE je.date >= ? AND je.date <= ?
  AND a.account_type IN ('income', 'other_income', 'expense', 'cogs', 'other_expense')
GROUP BY 1
ORDER BY 1)sql";

inline constexpr const char* kTopExpenses = R"sql(
SELECT a.id, a.name, SUM(jl.debit) - SUM(jl.credit) AS total
FROM journal_entries je
CROSS JOIN journal_lines jl ON jl.entry_id = je.id
CROSS JOIN accounts a ON a.id = jl.account_id
WHERE je.date >= ? AND je.date <= ?
  AND a.account_type IN ('expense', 'cogs', 'other_expense') AND a.placeholder = 0
GROUP BY a.id
HAVING total > 0
ORDER BY total DESC, a.code
LIMIT ?)sql";

// All-time raw balances, future-dated lines included.
inline constexpr const char* kTopAccounts = R"sql(
SELECT a.id, a.name, a.account_type, SUM(jl.debit) - SUM(jl.credit) AS raw
FROM accounts a
JOIN journal_lines jl ON jl.account_id = a.id
WHERE a.account_type IN ('asset', 'liability') AND a.placeholder = 0
GROUP BY a.id
HAVING raw <> 0
ORDER BY ABS(raw) DESC, a.code
LIMIT ?)sql";

// Raw sums of the top accounts per entry date up to the last month end; everything before the
// window collapses into the day '' that sorts before every month end. Unused slots bind NULL,
// which matches no account.
inline constexpr const char* kSparklineSums = R"sql(
SELECT jl.account_id, CASE WHEN je.date < ? THEN '' ELSE je.date END AS day,
       SUM(jl.debit) - SUM(jl.credit)
FROM journal_lines jl
CROSS JOIN journal_entries je ON je.id = jl.entry_id
WHERE jl.account_id IN (?, ?, ?, ?, ?) AND je.date <= ?
GROUP BY jl.account_id, day)sql";

// One row per imported entry: its 2nd line, the category side (imports write the bank line first).
// Binds the uncategorized account's code (model::kUncategorizedCode), whose lines are left out.
inline constexpr const char* kHistory = R"sql(
SELECT je.memo, je.date, jl.debit, jl.credit, a.name, a.account_type
FROM journal_entries je
CROSS JOIN journal_lines jl ON jl.id = (
  SELECT second.id FROM journal_lines second WHERE second.entry_id = je.id
  ORDER BY second.id LIMIT 1 OFFSET 1)
CROSS JOIN accounts a ON a.id = jl.account_id
WHERE je.source = 'import' AND a.placeholder = 0 AND a.code <> ?
ORDER BY je.memo, je.date, je.id)sql";

// The cash accounts (store::readCashAccounts) with their raw balances, ordered by code. UNION,
// not UNION ALL, stops the walk at an account already reached, so a parent cycle ends.
inline constexpr const char* kCashAccounts = R"sql(
WITH RECURSIVE under_cash(id) AS (
  SELECT id FROM accounts WHERE code = '1000' AND account_type = 'asset' AND placeholder = 1
  UNION
  SELECT a.id FROM accounts a JOIN under_cash u ON a.parent_id = u.id
)
SELECT a.id, a.code, a.name, COALESCE(SUM(jl.debit), 0) - COALESCE(SUM(jl.credit), 0)
FROM accounts a
LEFT JOIN journal_lines jl ON jl.account_id = a.id
WHERE a.account_type = 'asset' AND a.placeholder = 0
  AND (a.id IN (SELECT id FROM under_cash) OR a.id IN (SELECT account_id FROM imports))
GROUP BY a.id
ORDER BY a.code)sql";

}  // namespace tallyfox::store::report_sql
