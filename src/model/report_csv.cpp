/*
 * Renders reports, the chart of accounts, ledgers and reconciliations as CSV text, appending a
 * header record and then data records to one string through util::appendCsvRecord. Text cells go
 * through csvText and money through csvAmount, so formatting and quoting live in the util writer.
 * Statement sections share the anonymous helpers, which write four-column rows (label, code, name,
 * amount) so every section, total and figure lines up under one header. ledgerCSV is itself built
 * from the public ledger header and record helpers.
 */
#include "model/report_csv.h"

#include <string_view>

#include "util/csv_writer.h"

namespace tallyfox::model {
namespace {

using util::appendCsvRecord;
using util::csvAmount;
using util::csvText;

// The account rows of one statement section.
void appendSectionRows(std::string& out, std::string_view label,
                       const std::vector<AccountTotal>& rows) {
  // An empty section writes no rows here; appendSection still writes its total line.
  for (const auto& row : rows) {
    appendCsvRecord(out,
                    {csvText(label), csvText(row.code), csvText(row.name), csvAmount(row.balance)});
  }
}

// The rows of one statement section, then its total.
void appendSection(std::string& out, std::string_view label, const std::vector<AccountTotal>& rows,
                   int64_t total) {
  appendSectionRows(out, label, rows);
  // The total row reuses the section label, so "Expenses" gives "Total Expenses", with code and
  // name empty to keep four columns.
  appendCsvRecord(
      out, {csvText("Total " + std::string(label)), csvText(""), csvText(""), csvAmount(total)});
}

// A label row without account: "<label>,,,<amount>".
void appendFigure(std::string& out, std::string_view label, int64_t amount) {
  appendCsvRecord(out, {csvText(label), csvText(""), csvText(""), csvAmount(amount)});
}

// A row of a month grid: label, code, name, the months, the total.
void appendMonthRow(std::string& out, std::string_view label, std::string_view code,
                    std::string_view name, const std::vector<int64_t>& amounts, int64_t total) {
  // The cell count depends on amounts, so cells go into a vector and the pointer-and-size form of
  // appendCsvRecord is used; three amounts give 3 + 3 + 1 = 7 cells.
  std::vector<util::CsvCell> cells{csvText(label), csvText(code), csvText(name)};
  for (int64_t amount : amounts) cells.push_back(csvAmount(amount));
  cells.push_back(csvAmount(total));
  appendCsvRecord(out, cells.data(), cells.size());
}

}  // namespace

std::string pnlCSV(const PnLReport& report) {
  std::string out;
  appendCsvRecord(out,
                  {csvText("Section"), csvText("Code"), csvText("Account"), csvText("Amount")});
  // The call order fixes the row order of the file. Gross Profit and Net Income are written from
  // the report's totals, not summed from the rows.
  appendSection(out, "Income", report.income, report.totalIncome);
  appendSection(out, "Cost of Goods Sold", report.cogs, report.totalCogs);
  appendFigure(out, "Gross Profit", report.grossProfit);
  appendSection(out, "Expenses", report.expenses, report.totalExpenses);
  appendSection(out, "Other Income", report.otherIncome, report.totalOtherIncome);
  appendSection(out, "Other Expenses", report.otherExpense, report.totalOtherExpense);
  appendFigure(out, "Net Income", report.netIncome);
  return out;
}

std::string pnlByMonthCSV(const PnLByMonthReport& report) {
  std::string out;
  // The header width follows report.months: with two months it is Section, Code, Account, the two
  // months and Total, six cells. Each row's width follows its own amounts vector, so columns line
  // up only when every vector has one entry per month.
  std::vector<util::CsvCell> header{csvText("Section"), csvText("Code"), csvText("Account")};
  for (const auto& month : report.months) header.push_back(csvText(month));
  header.push_back(csvText("Total"));
  appendCsvRecord(out, header.data(), header.size());
  for (const auto& section : report.sections) {
    for (const auto& row : section.rows)
      appendMonthRow(out, section.label, row.code, row.name, row.amounts, row.total);
    appendMonthRow(out, "Total " + section.label, "", "", section.totals, section.total);
  }
  appendMonthRow(out, "Net Income", "", "", report.netIncome, report.netIncomeTotal);
  return out;
}

std::string balanceSheetCSV(const BalanceSheetReport& report) {
  std::string out;
  appendCsvRecord(out,
                  {csvText("Section"), csvText("Code"), csvText("Account"), csvText("Balance")});
  appendSection(out, "Assets", report.assets, report.totalAssets);
  appendSection(out, "Liabilities", report.liabilities, report.totalLiabilities);
  // Equity's total carries the net income of every earlier profit-and-loss line.
  appendSectionRows(out, "Equity", report.equity);
  // Net income gets its own Equity row, named in the Account column, between the equity accounts
  // and Total Equity. Total Equity comes from report.totalEquity, not from summing the rows shown.
  appendCsvRecord(
      out, {csvText("Equity"), csvText(""), csvText("Net Income"), csvAmount(report.netIncome)});
  appendFigure(out, "Total Equity", report.totalEquity);
  return out;
}

std::string trialBalanceCSV(const TrialBalanceReport& report) {
  std::string out;
  appendCsvRecord(out, {csvText("Code"), csvText("Account"), csvText("Type"), csvText("Debit"),
                        csvText("Credit")});
  for (const auto& row : report.rows) {
    appendCsvRecord(out, {csvText(row.code), csvText(row.name), csvText(row.accountType),
                          csvAmount(row.debit), csvAmount(row.credit)});
  }
  appendCsvRecord(out, {csvText("Total"), csvText(""), csvText(""), csvAmount(report.totalDebit),
                        csvAmount(report.totalCredit)});
  return out;
}

std::string chartCSV(const std::vector<Account>& accounts) {
  std::unordered_map<int64_t, std::string> codes;
  // A first pass maps every id to its code, so a parent listed after its child still resolves.
  // emplace keeps the first code when two accounts share an id.
  for (const auto& account : accounts) codes.emplace(account.id, account.code);
  std::string out;
  appendCsvRecord(out, {csvText("Code"), csvText("Name"), csvText("Type"), csvText("Parent Code"),
                        csvText("Placeholder"), csvText("Active"), csvText("Balance")});
  for (const auto& account : accounts) {
    std::string parent;
    // No parent, or a parent id not among accounts, leaves the Parent Code cell empty.
    if (account.parentId) {
      if (auto found = codes.find(*account.parentId); found != codes.end()) parent = found->second;
    }
    // Flags are spelled yes or no, and the balance is written as stored on the account.
    appendCsvRecord(out,
                    {csvText(account.code), csvText(account.name), csvText(account.accountType),
                     csvText(parent), csvText(account.placeholder ? "yes" : "no"),
                     csvText(account.active ? "yes" : "no"), csvAmount(account.balance)});
  }
  return out;
}

void appendLedgerHeader(std::string& out) {
  appendCsvRecord(out,
                  {csvText("Date"), csvText("Entry"), csvText("Entry Memo"), csvText("Line Memo"),
                   csvText("Debit"), csvText("Credit"), csvText("Balance"), csvText("Status")});
}

void appendLedgerRecord(std::string& out, const LedgerRow& row) {
  // entryId goes through std::to_string and csvText, so it is written as a text cell, not through
  // csvAmount.
  appendCsvRecord(out, {csvText(row.date), csvText(std::to_string(row.entryId)),
                        csvText(row.entryMemo), csvText(row.lineMemo), csvAmount(row.debit),
                        csvAmount(row.credit), csvAmount(row.balance), csvText(row.reconStatus)});
}

void appendGeneralLedgerHeader(std::string& out) {
  appendCsvRecord(
      out, {csvText("Account Code"), csvText("Account Name"), csvText("Date"), csvText("Entry"),
            csvText("Entry Memo"), csvText("Line Memo"), csvText("Debit"), csvText("Credit"),
            csvText("Balance"), csvText("Status")});
}

void appendGeneralLedgerRecord(std::string& out, std::string_view code, std::string_view name,
                               const LedgerRow& row) {
  // Same columns as appendLedgerRecord, with code and name in front; the cell order must match
  // appendGeneralLedgerHeader.
  appendCsvRecord(
      out, {csvText(code), csvText(name), csvText(row.date), csvText(std::to_string(row.entryId)),
            csvText(row.entryMemo), csvText(row.lineMemo), csvAmount(row.debit),
            csvAmount(row.credit), csvAmount(row.balance), csvText(row.reconStatus)});
}

std::string ledgerCSV(const std::vector<LedgerRow>& rows) {
  std::string out;
  appendLedgerHeader(out);
  for (const auto& row : rows) appendLedgerRecord(out, row);
  return out;
}

std::string reconciliationsCSV(const std::vector<Reconciliation>& reconciliations,
                               const std::vector<Account>& accounts) {
  // The map holds pointers into accounts, which stay valid only while that vector is unchanged
  // during this call. emplace keeps the first account when ids repeat.
  std::unordered_map<int64_t, const Account*> byId;
  for (const auto& account : accounts) byId.emplace(account.id, &account);
  std::string out;
  appendCsvRecord(out, {csvText("Account Code"), csvText("Account"), csvText("Statement Date"),
                        csvText("Statement Balance"), csvText("Reconciled At")});
  for (const auto& reconciliation : reconciliations) {
    auto found = byId.find(reconciliation.accountId);
    // A reconciliation whose account is not in accounts still gets a row, with empty code and
    // name.
    const Account* account = found != byId.end() ? found->second : nullptr;
    appendCsvRecord(out,
                    {csvText(account ? account->code : ""), csvText(account ? account->name : ""),
                     csvText(reconciliation.statementDate), csvAmount(reconciliation.statementBal),
                     csvText(reconciliation.reconciledAt.value_or(""))});
  }
  return out;
}

}  // namespace tallyfox::model
