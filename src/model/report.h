// API records of the reports: profit and loss (also by month), balance sheet, trial balance and
// dashboard.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tallyfox::model {

// One account row of a financial statement; `balance` is signed as its section reports it.
struct AccountTotal {
  int64_t accountId = 0;
  std::string code;
  std::string name;
  std::string accountType;
  int64_t balance = 0;
};

struct PnLReport {
  std::string from;
  std::string to;
  std::vector<AccountTotal> income;
  std::vector<AccountTotal> cogs;
  std::vector<AccountTotal> expenses;
  std::vector<AccountTotal> otherIncome;
  std::vector<AccountTotal> otherExpense;
  int64_t totalIncome = 0;
  int64_t totalCogs = 0;
  int64_t grossProfit = 0;
  int64_t totalExpenses = 0;
  int64_t totalOtherIncome = 0;
  int64_t totalOtherExpense = 0;
  int64_t netIncome = 0;
};

struct BalanceSheetReport {
  std::string asOf;
  std::vector<AccountTotal> assets;
  std::vector<AccountTotal> liabilities;
  std::vector<AccountTotal> equity;
  int64_t totalAssets = 0;
  int64_t totalLiabilities = 0;
  int64_t totalEquity = 0;  // includes netIncome
  int64_t netIncome = 0;
  int64_t retainedEarnings = 0;      // the part of netIncome dated before 1 January
  int64_t currentYearNetIncome = 0;  // the rest: netIncome - retainedEarnings
};

// One account of the trial balance: its net balance on its natural side, the other side 0.
struct TrialBalanceRow {
  int64_t accountId = 0;
  std::string code;
  std::string name;
  std::string accountType;
  int64_t debit = 0;
  int64_t credit = 0;
};

struct TrialBalanceReport {
  std::string asOf;
  std::vector<TrialBalanceRow> rows;
  int64_t totalDebit = 0;
  int64_t totalCredit = 0;
};

// One account of the profit and loss by month: an amount per month of the report, signed as
// the profit and loss signs it, and their sum.
struct MonthlyAccountRow {
  int64_t accountId = 0;
  std::string code;
  std::string name;
  std::vector<int64_t> amounts;
  int64_t total = 0;
};

struct MonthlySection {
  std::string type;  // an account type: income, cogs, expense, other_income, other_expense
  std::string label;
  std::vector<MonthlyAccountRow> rows;
  std::vector<int64_t> totals;  // per month
  int64_t total = 0;
};

struct PnLByMonthReport {
  std::string from;
  std::string to;
  std::vector<std::string> months;       // YYYY-MM, the calendar months the range touches
  std::vector<MonthlySection> sections;  // all five, in profit-and-loss order
  std::vector<int64_t> netIncome;        // per month
  int64_t netIncomeTotal = 0;
};

// One calendar month of the dashboard; `month` is YYYY-MM.
struct MonthBucket {
  std::string month;
  int64_t totalIncome = 0;
  int64_t totalExpense = 0;
  int64_t netCashFlow = 0;
};

struct ExpenseCategory {
  int64_t accountId = 0;
  std::string name;
  int64_t total = 0;
};

// This month against the previous one; `deltaPct` has one decimal place.
struct DeltaCard {
  int64_t currentMonth = 0;
  int64_t previousMonth = 0;
  double deltaPct = 0;
};

// The balance history of one asset or liability account: `points` are raw month-end
// balances, oldest first; `balance` follows the sign convention.
struct AccountSparkline {
  int64_t accountId = 0;
  std::string name;
  std::string accountType;
  int64_t balance = 0;
  std::vector<int64_t> points;
};

// An account holding cash; assets report debits minus credits, so `balance` is the raw sum.
struct CashAccount {
  int64_t accountId = 0;
  std::string code;
  std::string name;
  int64_t balance = 0;
};

// Every account's balance added to its type, signed as the chart of accounts signs it,
// placeholders and inactive accounts included; the other types have no card.
struct TypeBalances {
  int64_t asset = 0;
  int64_t liability = 0;
  int64_t equity = 0;
  int64_t income = 0;
  int64_t expense = 0;
};

struct DashboardData {
  std::vector<MonthBucket> months;  // exactly twelve, oldest first
  std::vector<ExpenseCategory> topExpenses;
  DeltaCard revenueDelta;
  DeltaCard expenseDelta;
  DeltaCard netIncomeDelta;
  std::vector<AccountSparkline> sparklines;
  std::vector<CashAccount> cashAccounts;  // ordered by code
  TypeBalances typeBalances;
};

// Lists nested in these reports answer null when empty.
nlohmann::ordered_json toJSON(const AccountTotal& row);
nlohmann::ordered_json toJSON(const PnLReport& report);
nlohmann::ordered_json toJSON(const BalanceSheetReport& report);
// Lists in these answer [] when empty.
nlohmann::ordered_json toJSON(const TrialBalanceReport& report);
nlohmann::ordered_json toJSON(const PnLByMonthReport& report);
nlohmann::ordered_json toJSON(const MonthBucket& bucket);
nlohmann::ordered_json toJSON(const ExpenseCategory& category);
nlohmann::ordered_json toJSON(const DeltaCard& card);
nlohmann::ordered_json toJSON(const AccountSparkline& sparkline);
nlohmann::ordered_json toJSON(const CashAccount& account);
// "cash_accounts" answers [] when empty, unlike the older lists.
nlohmann::ordered_json toJSON(const TypeBalances& balances);
nlohmann::ordered_json toJSON(const DashboardData& data);

}  // namespace tallyfox::model
