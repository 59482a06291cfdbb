/*
 * Turns the report records into ordered JSON objects for the API, with one toJSON overload per
 * record type. Because ordered_json keeps insertion order, each object's keys come out in the
 * order written here, so reordering an initializer list changes the response bytes. Statement
 * sections go through listOrNull, which gives null for an empty list. Arrays built here in a loop
 * start from an empty array and so give []. The dashboard overload composes the smaller overloads
 * for months, deltas and type balances.
 */
#include "model/report.h"

#include <nlohmann/json.hpp>

#include "model/json_list.h"
#include "model/json_number.h"

namespace tallyfox::model {

// balance is written as the caller signed it; this overload flips no signs.
nlohmann::ordered_json toJSON(const AccountTotal& row) {
  return {{"account_id", row.accountId},
          {"code", row.code},
          {"name", row.name},
          {"account_type", row.accountType},
          {"balance", row.balance}};
}

// Each of the five account lists becomes null when empty, not []. The totals are copied as given,
// so grossProfit and netIncome are not recomputed from the rows here.
nlohmann::ordered_json toJSON(const PnLReport& report) {
  return {{"from", report.from},
          {"to", report.to},
          {"income", listOrNull(report.income)},
          {"cogs", listOrNull(report.cogs)},
          {"expenses", listOrNull(report.expenses)},
          {"other_income", listOrNull(report.otherIncome)},
          {"other_expense", listOrNull(report.otherExpense)},
          {"total_income", report.totalIncome},
          {"total_cogs", report.totalCogs},
          {"gross_profit", report.grossProfit},
          {"total_expenses", report.totalExpenses},
          {"total_other_income", report.totalOtherIncome},
          {"total_other_expense", report.totalOtherExpense},
          {"net_income", report.netIncome}};
}

// netIncome, retainedEarnings and currentYearNetIncome are copied as stored, not derived from one
// another.
nlohmann::ordered_json toJSON(const BalanceSheetReport& report) {
  return {{"as_of", report.asOf},
          {"assets", listOrNull(report.assets)},
          {"liabilities", listOrNull(report.liabilities)},
          {"equity", listOrNull(report.equity)},
          {"total_assets", report.totalAssets},
          {"total_liabilities", report.totalLiabilities},
          {"total_equity", report.totalEquity},
          {"net_income", report.netIncome},
          {"retained_earnings", report.retainedEarnings},
          {"current_year_net_income", report.currentYearNetIncome}};
}

nlohmann::ordered_json toJSON(const TrialBalanceReport& report) {
  // Starting from array() makes an empty trial balance serialize rows as [] instead of null.
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const auto& row : report.rows) {
    rows.push_back({{"account_id", row.accountId},
                    {"code", row.code},
                    {"name", row.name},
                    {"account_type", row.accountType},
                    {"debit", row.debit},
                    {"credit", row.credit}});
  }
  return {{"as_of", report.asOf},
          {"rows", std::move(rows)},
          {"total_debit", report.totalDebit},
          {"total_credit", report.totalCredit}};
}

nlohmann::ordered_json toJSON(const PnLByMonthReport& report) {
  // There are two nested arrays, both started empty, so a report with no sections, or a section
  // with no rows, still yields [].
  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  for (const auto& section : report.sections) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const auto& row : section.rows) {
      // amounts is a std::vector and converts directly to a JSON array of integers, one per month;
      // an empty vector gives [].
      rows.push_back({{"account_id", row.accountId},
                      {"code", row.code},
                      {"name", row.name},
                      {"amounts", row.amounts},
                      {"total", row.total}});
    }
    sections.push_back({{"type", section.type},
                        {"label", section.label},
                        {"rows", std::move(rows)},
                        {"totals", section.totals},
                        {"total", section.total}});
  }
  // months, netIncome and each section's totals are parallel per-month arrays; they are written as
  // they come, and their lengths are not checked against one another.
  return {{"from", report.from},
          {"to", report.to},
          {"months", report.months},
          {"sections", std::move(sections)},
          {"net_income", report.netIncome},
          {"net_income_total", report.netIncomeTotal}};
}

nlohmann::ordered_json toJSON(const MonthBucket& bucket) {
  return {{"month", bucket.month},
          {"total_income", bucket.totalIncome},
          {"total_expense", bucket.totalExpense},
          {"net_cash_flow", bucket.netCashFlow}};
}

nlohmann::ordered_json toJSON(const ExpenseCategory& category) {
  return {{"account_id", category.accountId}, {"name", category.name}, {"total", category.total}};
}

// deltaPct is the only floating value here and passes through jsonNumber, unlike the integer
// fields beside it.
nlohmann::ordered_json toJSON(const DeltaCard& card) {
  return {{"current_month", card.currentMonth},
          {"previous_month", card.previousMonth},
          {"delta_pct", jsonNumber(card.deltaPct)}};
}

nlohmann::ordered_json toJSON(const AccountSparkline& sparkline) {
  return {{"account_id", sparkline.accountId},
          {"name", sparkline.name},
          {"account_type", sparkline.accountType},
          {"balance", sparkline.balance},
          {"points", sparkline.points}};
}

nlohmann::ordered_json toJSON(const CashAccount& account) {
  return {{"account_id", account.accountId},
          {"code", account.code},
          {"name", account.name},
          {"balance", account.balance}};
}

nlohmann::ordered_json toJSON(const TypeBalances& balances) {
  return {{"asset", balances.asset},
          {"liability", balances.liability},
          {"equity", balances.equity},
          {"income", balances.income},
          {"expense", balances.expense}};
}

nlohmann::ordered_json toJSON(const DashboardData& data) {
  // months is built here from the MonthBucket overload, so an empty list gives [] rather than
  // null, unlike top_expenses and sparklines.
  nlohmann::ordered_json months = nlohmann::ordered_json::array();
  for (const auto& bucket : data.months) months.push_back(toJSON(bucket));
  return {{"months", std::move(months)},
          {"top_expenses", listOrNull(data.topExpenses)},
          {"revenue_delta", toJSON(data.revenueDelta)},
          {"expense_delta", toJSON(data.expenseDelta)},
          {"net_income_delta", toJSON(data.netIncomeDelta)},
          {"sparklines", listOrNull(data.sparklines)},
          {"cash_accounts", listOf(data.cashAccounts)},
          {"type_balances", toJSON(data.typeBalances)}};
}

}  // namespace tallyfox::model
