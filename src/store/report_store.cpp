#include "store/report_store.h"

#include <span>
#include <string_view>
#include <vector>

#include "store/balance.h"
#include "store/query_rows.h"
#include "store/report_sql.h"

namespace tallyfox::store {
namespace {

// One account's line totals as the statements read them.
struct AccountSums {
  model::AccountTotal row;  // without its balance yet
  bool placeholder = false;
  int64_t debits = 0;
  int64_t credits = 0;
};

// Where the rows of one account type go.
struct Section {
  std::string_view accountType;
  std::vector<model::AccountTotal>* rows;
  int64_t* total;
};

template <class... Args>
Result<std::vector<AccountSums>> readAccountSums(db::Database& db, const char* sql,
                                                 const Args&... args) {
  auto conn = db.acquire();
  if (!conn) return std::unexpected(conn.error());
  auto stmt = (*conn)->prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<AccountSums> sums;
  auto read = forEachRow(stmt->bindAll(args...), [&](const db::Statement& row) {
    sums.push_back({{row.int64(0), row.text(1), row.text(2), row.text(3), 0},
                    row.int64(4) != 0,
                    row.int64(5),
                    row.int64(6)});
  });
  if (!read) return std::unexpected(read.error());
  return sums;
}

// Adds the account to the section of its type, signed as that type reports its balance.
void place(std::span<const Section> sections, const AccountSums& sums) {
  for (const auto& section : sections) {
    if (section.accountType != sums.row.accountType) continue;
    model::AccountTotal row = sums.row;
    row.balance = signedBalance(row.accountType, sums.debits, sums.credits);
    *section.total += row.balance;
    section.rows->push_back(std::move(row));
    return;
  }
}

bool isProfitAndLossType(std::string_view type) {
  return type == "income" || type == "cogs" || type == "expense" || type == "other_income" ||
         type == "other_expense";
}

}  // namespace

Result<model::PnLReport> ReportStore::PnL(const std::string& from, const std::string& to) const {
  auto sums = readAccountSums(*db_, report_sql::kPnLSums, from, to);
  if (!sums) return std::unexpected(sums.error());

  model::PnLReport report;
  report.from = from;
  report.to = to;
  const Section sections[] = {
      {"income", &report.income, &report.totalIncome},
      {"cogs", &report.cogs, &report.totalCogs},
      {"expense", &report.expenses, &report.totalExpenses},
      {"other_income", &report.otherIncome, &report.totalOtherIncome},
      {"other_expense", &report.otherExpense, &report.totalOtherExpense},
  };
  for (const auto& account : *sums) place(sections, account);
  report.grossProfit = report.totalIncome - report.totalCogs;
  report.netIncome = report.grossProfit + report.totalOtherIncome - report.totalExpenses -
                     report.totalOtherExpense;
  return report;
}

Result<model::BalanceSheetReport> ReportStore::BalanceSheet(const std::string& asOf) const {
  auto sums = readAccountSums(*db_, report_sql::kBalanceSheetSums, asOf);
  if (!sums) return std::unexpected(sums.error());

  model::BalanceSheetReport report;
  report.asOf = asOf;
  const Section sections[] = {
      {"asset", &report.assets, &report.totalAssets},
      {"liability", &report.liabilities, &report.totalLiabilities},
      {"equity", &report.equity, &report.totalEquity},
  };
  for (const auto& account : *sums) {
    if (isProfitAndLossType(account.row.accountType)) {
      report.netIncome += account.credits - account.debits;
    } else if (!account.placeholder && account.debits != account.credits) {
      place(sections, account);
    }
  }
  report.totalEquity += report.netIncome;
  return report;
}

}  // namespace tallyfox::store
