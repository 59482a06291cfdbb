// The SQL the reports run, shared with the benchmark that times it against the endpoints.
#pragma once

#include <string>
#include <string_view>

namespace tallyfox::store::report_sql {

// The sums of the reports are read from account_day_totals, one row per account and day, never
// from the lines themselves. Each such query's last column says whether a total it added was kept
// as a floating-point value (it left 64 bits): store::explainDayTotalsOutOfRange then names it.
// Accounts lead, so each account's days are a range of the totals' primary key; CROSS JOIN keeps
// SQLite from reordering the join.
inline constexpr const char* kPnLSums = R"sql(
SELECT a.id, a.code, a.name, a.account_type, a.placeholder,
       COALESCE(SUM(t.debit), 0), COALESCE(SUM(t.credit), 0),
       typeof(SUM(t.debit)) = 'real' OR typeof(SUM(t.credit)) = 'real'
FROM accounts a
CROSS JOIN account_day_totals t ON t.account_id = a.id
WHERE t.day >= ? AND t.day <= ?
  AND a.account_type IN ('income', 'cogs', 'expense', 'other_income', 'other_expense')
  AND a.placeholder = 0
GROUP BY a.id
HAVING COALESCE(SUM(t.debit), 0) - COALESCE(SUM(t.credit), 0) <> 0
ORDER BY a.code)sql";

// The profit-and-loss accounts' sums per calendar month (YYYY-MM) of the range, by code then month.
inline constexpr const char* kPnLMonthSums = R"sql(
SELECT a.id, a.code, a.name, a.account_type, substr(t.day, 1, 7) AS month,
       COALESCE(SUM(t.debit), 0), COALESCE(SUM(t.credit), 0),
       typeof(SUM(t.debit)) = 'real' OR typeof(SUM(t.credit)) = 'real'
FROM accounts a
CROSS JOIN account_day_totals t ON t.account_id = a.id
WHERE t.day >= ? AND t.day <= ?
  AND a.account_type IN ('income', 'cogs', 'expense', 'other_income', 'other_expense')
  AND a.placeholder = 0
GROUP BY a.id, month
ORDER BY a.code, month)sql";

// Every account row joined to its day totals, for a WHERE and GROUP BY a.id to follow; the
// balance is raw until signed by its type.
inline constexpr const char* kAccountsWithBalances =
    "SELECT a.id, a.code, a.name, a.account_type, a.parent_id, a.placeholder, a.active, "
    "COALESCE(SUM(t.debit) - SUM(t.credit), 0), a.created_at, a.updated_at, "
    "typeof(SUM(t.debit)) = 'real' OR typeof(SUM(t.credit)) = 'real' "
    "FROM accounts a LEFT JOIN account_day_totals t ON t.account_id = a.id";

// Every account's sums up to the last bound day, placeholders too (the profit-and-loss rows only
// feed the net income), then its sums of the days before the first bound day (the earlier years'
// part, for retained earnings); binds that day twice, then the last day. A sum of a part never
// leaves 64 bits when the whole stays within them.
inline constexpr const char* kBalanceSheetSums = R"sql(
SELECT a.id, a.code, a.name, a.account_type, a.placeholder,
       COALESCE(SUM(t.debit), 0), COALESCE(SUM(t.credit), 0),
       typeof(SUM(t.debit)) = 'real' OR typeof(SUM(t.credit)) = 'real',
       COALESCE(SUM(CASE WHEN t.day < ? THEN t.debit END), 0),
       COALESCE(SUM(CASE WHEN t.day < ? THEN t.credit END), 0)
FROM accounts a
CROSS JOIN account_day_totals t ON t.account_id = a.id
WHERE t.day <= ?
GROUP BY a.id
ORDER BY a.code)sql";

// Income and expense of each month of the window.
inline constexpr const char* kMonthFigures = R"sql(
SELECT strftime('%Y-%m', t.day),
       COALESCE(SUM(CASE WHEN a.account_type IN ('income', 'other_income')
                         THEN t.credit - t.debit ELSE 0 END), 0),
       COALESCE(SUM(CASE WHEN a.account_type IN ('expense', 'cogs', 'other_expense')
                         THEN t.debit - t.credit ELSE 0 END), 0),
       MAX(typeof(t.debit) = 'real' OR typeof(t.credit) = 'real')
FROM accounts a
CROSS JOIN account_day_totals t ON t.account_id = a.id
WHERE t.day >= ? AND t.day <= ?
  AND a.account_type IN ('income', 'other_income', 'expense', 'cogs', 'other_expense')
GROUP BY 1
ORDER BY 1)sql";

inline constexpr const char* kTopExpenses = R"sql(
SELECT a.id, a.name, SUM(t.debit) - SUM(t.credit) AS total,
       typeof(SUM(t.debit)) = 'real' OR typeof(SUM(t.credit)) = 'real'
FROM accounts a
CROSS JOIN account_day_totals t ON t.account_id = a.id
WHERE t.day >= ? AND t.day <= ?
  AND a.account_type IN ('expense', 'cogs', 'other_expense') AND a.placeholder = 0
GROUP BY a.id
HAVING total > 0
ORDER BY total DESC, a.code
LIMIT ?)sql";

// All-time raw balances, future-dated lines included.
inline constexpr const char* kTopAccounts = R"sql(
SELECT a.id, a.name, a.account_type, SUM(t.debit) - SUM(t.credit) AS raw,
       typeof(SUM(t.debit)) = 'real' OR typeof(SUM(t.credit)) = 'real'
FROM accounts a
CROSS JOIN account_day_totals t ON t.account_id = a.id
WHERE a.account_type IN ('asset', 'liability') AND a.placeholder = 0
GROUP BY a.id
HAVING raw <> 0
ORDER BY ABS(raw) DESC, a.code
LIMIT ?)sql";

// Raw sums of the top accounts per day up to the last month end; every day before the window
// collapses into the day '' that sorts before every month end. Unused slots bind NULL, which
// matches no account.
inline constexpr const char* kSparklineSums = R"sql(
SELECT t.account_id, CASE WHEN t.day < ? THEN '' ELSE t.day END AS day,
       SUM(t.debit) - SUM(t.credit),
       typeof(SUM(t.debit)) = 'real' OR typeof(SUM(t.credit)) = 'real'
FROM account_day_totals t
WHERE t.account_id IN (?, ?, ?, ?, ?) AND t.day <= ?
GROUP BY t.account_id, day)sql";

// One row per imported entry: its 2nd line, the category side (imports write the bank line first).
// Binds the uncategorized account's code (model::kUncategorizedCode), whose lines are left out.
// The queries below add their own conditions on the entries.
inline constexpr std::string_view kHistoryRows = R"sql(
SELECT je.memo, je.date, jl.debit, jl.credit, a.name, a.account_type, je.id
FROM journal_entries je
CROSS JOIN journal_lines jl ON jl.id = (
  SELECT second.id FROM journal_lines second WHERE second.entry_id = je.id
  ORDER BY second.id LIMIT 1 OFFSET 1)
CROSS JOIN accounts a ON a.id = jl.account_id
WHERE je.source = 'import' AND a.placeholder = 0 AND a.code <> ?)sql";

// The history rows in entry order: binds, after the code, the last entry id already read and the
// number of rows to read. The grouping orders what it needs itself; a sort of the whole history
// cost more than reading it.
inline const std::string kHistory =
    std::string(kHistoryRows) + " AND je.id > ?\nORDER BY je.id LIMIT ?";

// The history rows of the entries whose ids the JSON array bound after the code lists.
inline const std::string kHistoryOfEntries =
    std::string(kHistoryRows) + " AND je.id IN (SELECT value FROM json_each(?))";

// The cash accounts (store::readCashAccounts) with their raw balances, ordered by code. UNION,
// not UNION ALL, stops the walk at an account already reached, so a parent cycle ends.
inline constexpr const char* kCashAccounts = R"sql(
WITH RECURSIVE under_cash(id) AS (
  SELECT id FROM accounts WHERE code = '1000' AND account_type = 'asset' AND placeholder = 1
  UNION
  SELECT a.id FROM accounts a JOIN under_cash u ON a.parent_id = u.id
)
SELECT a.id, a.code, a.name, COALESCE(SUM(t.debit), 0) - COALESCE(SUM(t.credit), 0),
       typeof(SUM(t.debit)) = 'real' OR typeof(SUM(t.credit)) = 'real'
FROM accounts a
LEFT JOIN account_day_totals t ON t.account_id = a.id
WHERE a.account_type = 'asset' AND a.placeholder = 0
  AND (a.id IN (SELECT id FROM under_cash) OR a.id IN (SELECT account_id FROM imports))
GROUP BY a.id
ORDER BY a.code)sql";

}  // namespace tallyfox::store::report_sql
