#include "store/dashboard.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "store/balance.h"
#include "store/query_rows.h"
#include "store/report_calendar.h"
#include "store/report_sql.h"
#include "store/report_store.h"

namespace tallyfox::store {
namespace {

constexpr int64_t kTopExpenseCount = 8;
constexpr int64_t kSparklineCount = 5;  // the account slots of report_sql::kSparklineSums

// One top account before its points are read.
struct acctInfo {
  int64_t id = 0;
  std::string name;
  std::string accountType;
  int64_t rawBalance = 0;
};

Status fillMonthFigures(db::Connection& conn, const DashboardWindow& window,
                        std::vector<model::MonthBucket>& buckets) {
  auto stmt = conn.prepare(report_sql::kMonthFigures);
  if (!stmt) return std::unexpected(stmt.error());
  return forEachRow(stmt->bindAll(window.start, window.end), [&](const db::Statement& row) {
    std::string month = row.text(0);
    for (auto& bucket : buckets) {
      if (bucket.month != month) continue;
      bucket.totalIncome = row.int64(1);
      bucket.totalExpense = row.int64(2);
      bucket.netCashFlow = bucket.totalIncome - bucket.totalExpense;
    }
  });
}

Result<std::vector<model::ExpenseCategory>> readTopExpenses(db::Connection& conn,
                                                            const DashboardWindow& window) {
  auto stmt = conn.prepare(report_sql::kTopExpenses);
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<model::ExpenseCategory> top;
  auto read = forEachRow(stmt->bindAll(window.start, window.end, kTopExpenseCount),
                         [&](const db::Statement& row) {
                           top.push_back({row.int64(0), row.text(1), row.int64(2)});
                         });
  if (!read) return std::unexpected(read.error());
  return top;
}

Result<std::vector<acctInfo>> readTopAccounts(db::Connection& conn) {
  auto stmt = conn.prepare(report_sql::kTopAccounts);
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<acctInfo> top;
  auto read = forEachRow(stmt->bindAll(kSparklineCount), [&](const db::Statement& row) {
    top.push_back({row.int64(0), row.text(1), row.text(2), row.int64(3)});
  });
  if (!read) return std::unexpected(read.error());
  return top;
}

// Each account's raw balance at every month end of the window, in one query.
Result<std::vector<model::AccountSparkline>> readSparklines(db::Connection& conn,
                                                            const DashboardWindow& window,
                                                            const std::vector<acctInfo>& accounts) {
  std::vector<model::AccountSparkline> sparklines;
  for (const auto& account : accounts) {
    sparklines.push_back({account.id, account.name, account.accountType,
                          signedBalance(account.accountType, account.rawBalance, 0),
                          std::vector<int64_t>(window.monthEnds.size(), 0)});
  }
  if (accounts.empty()) return sparklines;

  auto stmt = conn.prepare(report_sql::kSparklineSums);
  if (!stmt) return std::unexpected(stmt.error());
  auto slot = [&](size_t i) -> std::optional<int64_t> {
    if (i < accounts.size()) return accounts[i].id;
    return std::nullopt;
  };
  stmt->bindAll(window.start, slot(0), slot(1), slot(2), slot(3), slot(4), window.monthEnds.back());
  auto read = forEachRow(*stmt, [&](const db::Statement& row) {
    int64_t id = row.int64(0);
    std::string day = row.text(1);
    int64_t amount = row.int64(2);
    for (auto& sparkline : sparklines) {
      if (sparkline.accountId != id) continue;
      for (size_t m = 0; m < window.monthEnds.size(); ++m) {
        if (day <= window.monthEnds[m]) sparkline.points[m] += amount;
      }
    }
  });
  if (!read) return std::unexpected(read.error());
  return sparklines;
}

}  // namespace

DashboardWindow dashboardWindow(std::chrono::year_month_day today) {
  using std::chrono::months;
  DashboardWindow window;
  std::chrono::year_month current{today.year(), today.month()};
  for (int back = kDashboardMonths - 1; back >= 0; --back) {
    std::chrono::year_month month = current - months(back);
    std::chrono::year_month_day_last last{month.year(), std::chrono::month_day_last{month.month()}};
    window.months.push_back(fmt::format("{}-{:02}", static_cast<int>(month.year()),
                                        static_cast<unsigned>(month.month())));
    window.monthEnds.push_back(formatDay(std::chrono::sys_days(last)));
  }
  window.start = window.months.front() + "-01";
  window.end =
      fmt::format("{}-{:02}-{:02}", static_cast<int>(today.year()),
                  static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
  return window;
}

model::DeltaCard computeDelta(int64_t current, int64_t previous) {
  model::DeltaCard card{current, previous, 0};
  if (previous == 0) return card;
  double pct =
      static_cast<double>(current - previous) / std::abs(static_cast<double>(previous)) * 100;
  card.deltaPct = std::round(pct * 10) / 10;
  return card;
}

Result<model::DashboardData> ReportStore::Dashboard() const {
  auto today = localToday();
  if (!today) return std::unexpected(today.error());
  DashboardWindow window = dashboardWindow(std::chrono::year_month_day{*today});

  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());

  model::DashboardData data;
  for (const auto& month : window.months) data.months.push_back({month, 0, 0, 0});
  if (auto filled = fillMonthFigures(**conn, window, data.months); !filled)
    return std::unexpected(filled.error());

  auto topExpenses = readTopExpenses(**conn, window);
  if (!topExpenses) return std::unexpected(topExpenses.error());
  data.topExpenses = std::move(*topExpenses);

  auto topAccounts = readTopAccounts(**conn);
  if (!topAccounts) return std::unexpected(topAccounts.error());
  auto sparklines = readSparklines(**conn, window, *topAccounts);
  if (!sparklines) return std::unexpected(sparklines.error());
  data.sparklines = std::move(*sparklines);

  const auto& current = data.months[kDashboardMonths - 1];
  const auto& previous = data.months[kDashboardMonths - 2];
  data.revenueDelta = computeDelta(current.totalIncome, previous.totalIncome);
  data.expenseDelta = computeDelta(current.totalExpense, previous.totalExpense);
  data.netIncomeDelta = computeDelta(current.netCashFlow, previous.netCashFlow);
  return data;
}

}  // namespace tallyfox::store
