/*
 * Gathers every figure of the dashboard: income and expense per month of a twelve-month window,
 * the largest expense accounts, month-end sparklines of the largest balances, the cash accounts
 * and one balance card per account type, then month-on-month deltas. ReportStore::Dashboard builds
 * the window from the local date and runs readDashboard on one connection, which calls each reader
 * in turn and stops at the first error. Before each query runs, its row callback is wrapped by
 * refusingDayTotalsBeyond64Bits, and the whole read passes through explainingSumOverflow. Every
 * reader fills plain model structs, so the readers share no state except the connection and the
 * window.
 */
#include "store/dashboard.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "store/balance.h"
#include "store/cash_accounts.h"
#include "store/query.h"
#include "store/report_sql.h"
#include "store/report_store.h"
#include "store/sum_overflow.h"
#include "util/money.h"
#include "util/time.h"

namespace tallyfox::store {
namespace {

// Passed to the top-expenses query as its row count, so at most eight accounts come back.
constexpr int64_t kTopExpenseCount = 8;
// readTopAccounts passes this count to its query, and readSparklines fills slots by position and
// binds exactly five of them, so the accounts read must never exceed the array.
constexpr int64_t kSparklineCount = 5;  // the account slots of report_sql::kSparklineSums

// One top account before its points are read.
struct TopAccount {
  int64_t id = 0;
  std::string name;
  std::string accountType;
  // Unsigned by account type; readSparklines signs it with signedBalance for the card figure.
  int64_t rawBalance = 0;
};

// Each row carries a month, its income and its expense; the row is written into the bucket with
// the same month text. Buckets with no row keep the zeros readDashboard gave them, and a row for a
// month outside the buckets is dropped. Net cash flow is income minus expense, for example 1000
// and 400 give 600.
Status fillMonthFigures(db::Connection& conn, const DashboardWindow& window,
                        std::vector<model::MonthBucket>& buckets) {
  auto fill = [&](const db::Statement& row) {
    std::string month = row.text(0);
    for (auto& bucket : buckets) {
      if (bucket.month != month) continue;
      bucket.totalIncome = row.int64(1);
      bucket.totalExpense = row.int64(2);
      bucket.netCashFlow = bucket.totalIncome - bucket.totalExpense;
    }
  };
  // Both ends of the window are bound as text, so entries dated after today stay out even within
  // the current month.
  return selectEach(conn, report_sql::kMonthFigures, refusingDayTotalsBeyond64Bits(conn, 3, fill),
                    window.start, window.end);
}

// Rows are (account id, name, total), in the order the query returns them, capped at
// kTopExpenseCount.
Result<std::vector<model::ExpenseCategory>> readTopExpenses(db::Connection& conn,
                                                            const DashboardWindow& window) {
  auto read = [](const db::Statement& row) {
    return model::ExpenseCategory{row.int64(0), row.text(1), row.int64(2)};
  };
  return selectAll(conn, report_sql::kTopExpenses, refusingDayTotalsBeyond64Bits(conn, 3, read),
                   window.start, window.end, kTopExpenseCount);
}

// Rows are (id, name, type, raw balance), capped at kSparklineCount.
Result<std::vector<TopAccount>> readTopAccounts(db::Connection& conn) {
  auto read = [](const db::Statement& row) {
    return TopAccount{row.int64(0), row.text(1), row.text(2), row.int64(3)};
  };
  return selectAll(conn, report_sql::kTopAccounts, refusingDayTotalsBeyond64Bits(conn, 4, read),
                   kSparklineCount);
}

// Each account's raw balance at every month end of the window, in one query.
Result<std::vector<model::AccountSparkline>> readSparklines(
    db::Connection& conn, const DashboardWindow& window, const std::vector<TopAccount>& accounts) {
  std::vector<model::AccountSparkline> sparklines;
  std::array<std::optional<int64_t>, kSparklineCount> slots;  // unused slots match no account
  for (const auto& account : accounts) {
    // The slot of an account is its position in `accounts`, so the slots and the sparklines stay
    // in the same order.
    slots[sparklines.size()] = account.id;
    // The card balance is signed by type, while every point starts at 0 and later keeps the raw
    // sign of the sums, so a liability shows a positive balance but negative points.
    sparklines.push_back({account.id, account.name, account.accountType,
                          signedBalance(account.accountType, account.rawBalance, 0),
                          std::vector<int64_t>(window.monthEnds.size(), 0)});
  }
  // With no accounts, the query would bind five empty slots and could add nothing, so it is
  // skipped.
  if (accounts.empty()) return sparklines;

  // Each row is one account's sum for one day. Its amount goes into every month whose end falls on
  // or after that day, which turns the points into running balances at each month end. For
  // example, a line dated in December of the oldest year adds to points 8 through 11. YYYY-MM-DD
  // text sorts in date order, so the string comparison is enough.
  auto add = [&](const db::Statement& row) {
    int64_t id = row.int64(0);
    std::string day = row.text(1);
    int64_t amount = row.int64(2);
    for (auto& sparkline : sparklines) {
      if (sparkline.accountId != id) continue;
      for (size_t m = 0; m < window.monthEnds.size(); ++m) {
        if (day <= window.monthEnds[m]) sparkline.points[m] += amount;
      }
    }
  };
  // The last bound value is the last day of the current month, not today, so the current month's
  // point also counts lines dated later in that month.
  auto read = selectEach(conn, report_sql::kSparklineSums,
                         refusingDayTotalsBeyond64Bits(conn, 3, add), window.start, slots[0],
                         slots[1], slots[2], slots[3], slots[4], window.monthEnds.back());
  // A failed read drops the partly filled sparklines and returns only the error.
  if (!read) return std::unexpected(read.error());
  return sparklines;
}

// The balance cards: every account's signed balance added to its type's card.
Result<model::TypeBalances> readTypeBalances(db::Connection& conn) {
  model::TypeBalances balances;
  // The card of each type; a row whose type is not listed here, such as cogs or the other_ types,
  // matches no card.
  const std::pair<std::string_view, int64_t*> cards[] = {{"asset", &balances.asset},
                                                         {"liability", &balances.liability},
                                                         {"equity", &balances.equity},
                                                         {"income", &balances.income},
                                                         {"expense", &balances.expense}};
  // Column 3 is the type and column 7 the raw balance. Each addition goes through
  // util::addToTotal, labelled with the card's type, and its failure ends the read. A row with no
  // matching card returns success without adding anything.
  auto add = [&](const db::Statement& row) -> Status {
    const std::string_view type = row.textView(3);
    for (const auto& [cardType, total] : cards) {
      if (cardType != type) continue;
      return util::addToTotal(*total, signedBalance(type, row.int64(7)),
                              "total of " + std::string(type));
    }
    return {};
  };
  // Grouping by account id turns the shared accounts query into one row per account.
  auto read = selectEach(conn, std::string(report_sql::kAccountsWithBalances) + " GROUP BY a.id",
                         refusingDayTotalsBeyond64Bits(conn, 10, add));
  if (!read) return std::unexpected(read.error());
  return balances;
}

// Every figure of the dashboard, read on one connection.
Result<model::DashboardData> readDashboard(db::Connection& conn, const DashboardWindow& window) {
  model::DashboardData data;
  // Every month of the window starts as a zero bucket, so months with no lines still appear and
  // the last two buckets always exist for the deltas.
  for (const auto& month : window.months) data.months.push_back({month, 0, 0, 0});
  if (auto filled = fillMonthFigures(conn, window, data.months); !filled)
    return std::unexpected(filled.error());

  auto topExpenses = readTopExpenses(conn, window);
  if (!topExpenses) return std::unexpected(topExpenses.error());
  data.topExpenses = std::move(*topExpenses);

  // The top accounts feed the sparkline read; an error from either step comes out as the one
  // error.
  auto sparklines = andThen(readTopAccounts(conn), [&](std::vector<TopAccount> accounts) {
    return readSparklines(conn, window, accounts);
  });
  if (!sparklines) return std::unexpected(sparklines.error());
  data.sparklines = std::move(*sparklines);

  auto cashAccounts = readCashAccounts(conn);
  if (!cashAccounts) return std::unexpected(cashAccounts.error());
  data.cashAccounts = std::move(*cashAccounts);

  auto typeBalances = readTypeBalances(conn);
  if (!typeBalances) return std::unexpected(typeBalances.error());
  data.typeBalances = *typeBalances;

  // data.months holds exactly kDashboardMonths buckets, so these are the current month and the one
  // before it. For example, income of 1500 against 1000 gives a revenue delta of 50.
  const auto& current = data.months[kDashboardMonths - 1];
  const auto& previous = data.months[kDashboardMonths - 2];
  data.revenueDelta = computeDelta(current.totalIncome, previous.totalIncome);
  data.expenseDelta = computeDelta(current.totalExpense, previous.totalExpense);
  data.netIncomeDelta = computeDelta(current.netCashFlow, previous.netCashFlow);
  return data;
}

}  // namespace

// Steps back from 11 to 0 months. year_month arithmetic ignores the day, so no month is skipped or
// repeated. For example, on 31 March 2025 the months run from 2024-04 to 2025-03, start is
// 2024-04-01 and end is 2025-03-31.
DashboardWindow dashboardWindow(std::chrono::year_month_day today) {
  DashboardWindow window;
  std::chrono::year_month current{today.year(), today.month()};
  for (int back = kDashboardMonths - 1; back >= 0; --back) {
    std::chrono::year_month month = current - std::chrono::months(back);
    window.months.push_back(util::formatMonth(month));
    // Uses the calendar's real last day, for example 2024-02-29 in a leap year.
    window.monthEnds.push_back(util::formatDay(util::lastDayOf(month)));
  }
  window.start = window.months.front() + "-01";
  window.end = util::formatDay(std::chrono::sys_days(today));
  return window;
}

// Dividing by the absolute value of the previous figure makes the sign show the direction of
// change even when the previous figure is negative. For example, 500 against -1000 gives 1500 /
// 1000 * 100 = 150.
model::DeltaCard computeDelta(int64_t current, int64_t previous) {
  model::DeltaCard card{current, previous, 0};
  if (previous == 0) return card;
  double percent =
      static_cast<double>(current - previous) / std::abs(static_cast<double>(previous)) * 100;
  // Rounds to one decimal place. For example, 1 against 3 gives -66.666…, which becomes -666.67
  // after multiplying by 10, rounds to -667 and ends as -66.7.
  card.deltaPct = std::round(percent * 10) / 10;
  return card;
}

// If the local date cannot be read, its error is returned before any connection is used.
Result<model::DashboardData> ReportStore::Dashboard() const {
  auto today = util::localToday();
  if (!today) return std::unexpected(today.error());
  DashboardWindow window = dashboardWindow(std::chrono::year_month_day{*today});
  return withConnection(*db_, [&](db::Connection& conn) {
    return explainingSumOverflow(conn, readDashboard(conn, window));
  });
}

}  // namespace tallyfox::store
