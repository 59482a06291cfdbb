/*
 * Builds the profit-and-loss, trial-balance and balance-sheet reports from per-account debit and
 * credit sums read with the report_sql queries. readAccountSums reads the rows on one connection
 * with the day-total overflow checks wrapped around them. place() puts each account into the
 * report section of its type with a signed balance. Report totals grow only through checked 64-bit
 * additions, and figures derived from several totals are computed in 128 bits and then narrowed,
 * so an out-of-range amount fails the report instead of wrapping.
 */
#include "store/report_store.h"

#include <fmt/format.h>

#include <limits>
#include <span>
#include <string>
#include <vector>

#include "model/account.h"
#include "store/balance.h"
#include "store/query.h"
#include "store/report_sql.h"
#include "store/sum_overflow.h"
#include "util/money.h"

namespace tallyfox::store {
namespace {

// One account's line totals as the statements read them.
struct AccountSums {
  model::AccountTotal row;  // without its balance yet
  bool placeholder = false;
  int64_t debits = 0;
  int64_t credits = 0;
  int64_t earlierDebits = 0;  // the balance sheet's: of the days before 1 January
  int64_t earlierCredits = 0;
};

// Where the rows of one account type go.
struct Section {
  // The pointers aim into the report being built, so a Section array must not outlive that report.
  model::AccountType accountType;
  std::vector<model::AccountTotal>* rows;
  int64_t* total;
};

// Columns 0 to 3 are id, code, name and type, column 4 is the placeholder flag, and columns 5 and
// 6 are the debit and credit sums. The balance starts at 0, and column 7 is the index handed to
// refusingDayTotalsBeyond64Bits below.
AccountSums accountSumsOf(const db::Statement& row) {
  return AccountSums{{row.int64(0), row.text(1), row.text(2), row.text(3), 0},
                     row.int64(4) != 0,
                     row.int64(5),
                     row.int64(6)};
}

// The sums of `sql`, whose rows are read by `read`.
template <class Read, class... Args>
Result<std::vector<AccountSums>> readAccountSums(db::Database& db, Read read, const char* sql,
                                                 const Args&... args) {
  return withConnection(db, [&](db::Connection& conn) {
    return explainingSumOverflow(
        conn, selectAll(conn, sql, refusingDayTotalsBeyond64Bits(conn, 7, read), args...));
  });
}

// The balance sheet's sums as of `asOf`, with their part before 1 January of its year.
Result<std::vector<AccountSums>> readBalanceSheetSums(db::Database& db, const std::string& asOf) {
  auto withEarlierYears = [](const db::Statement& row) {
    AccountSums sums = accountSumsOf(row);
    sums.earlierDebits = row.int64(8);
    sums.earlierCredits = row.int64(9);
    return sums;
  };
  // For an asOf of 2024-06-30 this gives 2024-01-01, which is bound for both CASE cut-offs of
  // kBalanceSheetSums, followed by asOf for its WHERE, in the order the query expects.
  const std::string yearStart = asOf.substr(0, 4) + "-01-01";
  return readAccountSums(db, withEarlierYears, report_sql::kBalanceSheetSums, yearStart, yearStart,
                         asOf);
}

// Adds the account to the section of its type, signed as that type reports its balance.
Status place(std::span<const Section> sections, const AccountSums& sums) {
  // The first section whose type text equals the account's type gets the row; an account of no
  // listed type is left out and the call still succeeds.
  for (const auto& section : sections) {
    if (model::toText(section.accountType) != sums.row.accountType) continue;
    model::AccountTotal row = sums.row;
    row.balance = signedBalance(row.accountType, sums.debits, sums.credits);
    // A false return means the total would leave 64 bits; the report then fails and the row is not
    // added.
    if (!util::addWithin64Bits(*section.total, row.balance))
      return fail(fmt::format("total of {} is out of range", model::toText(section.accountType)));
    section.rows->push_back(std::move(row));
    return {};
  }
  return {};
}

// `value` when it fits in 64 bits, else "<what> is out of range".
Result<int64_t> narrowed(__int128 value, std::string_view what) {
  // __int128 holds any sum or difference of a few int64 totals, so this range test sees the true
  // value.
  if (value < std::numeric_limits<int64_t>::min() || value > std::numeric_limits<int64_t>::max())
    return fail(std::string(what) + " is out of range");
  return static_cast<int64_t>(value);
}

}  // namespace

Result<model::PnLReport> ReportStore::PnL(const std::string& from, const std::string& to) const {
  auto sums = readAccountSums(*db_, accountSumsOf, report_sql::kPnLSums, from, to);
  if (!sums) return std::unexpected(sums.error());

  model::PnLReport report;
  report.from = from;
  report.to = to;
  const Section sections[] = {
      {model::AccountType::kIncome, &report.income, &report.totalIncome},
      {model::AccountType::kCogs, &report.cogs, &report.totalCogs},
      {model::AccountType::kExpense, &report.expenses, &report.totalExpenses},
      {model::AccountType::kOtherIncome, &report.otherIncome, &report.totalOtherIncome},
      {model::AccountType::kOtherExpense, &report.otherExpense, &report.totalOtherExpense},
  };
  for (const auto& account : *sums) {
    if (auto placed = place(sections, account); !placed) return std::unexpected(placed.error());
  }
  // Income of 2^62 and cogs of −2^62 give 2^63, one past the int64 range, which narrowed refuses
  // as "gross profit is out of range".
  auto grossProfit = narrowed(__int128{report.totalIncome} - report.totalCogs, "gross profit");
  if (!grossProfit) return std::unexpected(grossProfit.error());
  report.grossProfit = *grossProfit;
  // Net income is gross profit plus other income, minus expenses and minus other expense, with
  // each term widened before the range check.
  auto netIncome = narrowed(__int128{report.grossProfit} + report.totalOtherIncome -
                                report.totalExpenses - report.totalOtherExpense,
                            "net income");
  if (!netIncome) return std::unexpected(netIncome.error());
  report.netIncome = *netIncome;
  return report;
}

// This uses the balance sheet's cumulative sums through asOf; the earlier-year parts go unused
// here.
Result<model::TrialBalanceReport> ReportStore::TrialBalance(const std::string& asOf) const {
  auto sums = readBalanceSheetSums(*db_, asOf);
  if (!sums) return std::unexpected(sums.error());

  model::TrialBalanceReport report;
  report.asOf = asOf;
  for (const auto& account : *sums) {
    const auto& row = account.row;
    int64_t net = 0;
    // A credit balance shows its magnitude, which the most negative value does not have.
    if (__builtin_sub_overflow(account.debits, account.credits, &net) ||
        net == std::numeric_limits<int64_t>::min())
      return std::unexpected(accountTotalOutOfRange(row.code, row.name));
    // Accounts that balance to zero are left out of both the rows and the totals.
    if (net == 0) continue;
    model::TrialBalanceRow out{row.accountId,   row.code,          row.name,
                               row.accountType, net > 0 ? net : 0, net < 0 ? -net : 0};
    Status added = net > 0 ? util::addToTotal(report.totalDebit, out.debit, "total debit")
                           : util::addToTotal(report.totalCredit, out.credit, "total credit");
    if (!added) return std::unexpected(added.error());
    report.rows.push_back(std::move(out));
  }
  return report;
}

Result<model::BalanceSheetReport> ReportStore::BalanceSheet(const std::string& asOf) const {
  auto sums = readBalanceSheetSums(*db_, asOf);
  if (!sums) return std::unexpected(sums.error());

  model::BalanceSheetReport report;
  report.asOf = asOf;
  const Section sections[] = {
      {model::AccountType::kAsset, &report.assets, &report.totalAssets},
      {model::AccountType::kLiability, &report.liabilities, &report.totalLiabilities},
      {model::AccountType::kEquity, &report.equity, &report.totalEquity},
  };
  for (const auto& account : *sums) {
    Status added;
    // Profit-and-loss accounts, placeholders included, produce no rows: their credit minus debit
    // through asOf feeds net income, and the part before 1 January feeds retained earnings.
    if (model::isProfitAndLoss(account.row.accountType)) {
      added = util::addToTotal(report.netIncome, account.credits - account.debits, "net income");
      if (added)
        added =
            util::addToTotal(report.retainedEarnings,
                             account.earlierCredits - account.earlierDebits, "retained earnings");
    } else if (!account.placeholder && account.debits != account.credits) {
      added = place(sections, account);
    }
    if (!added) return std::unexpected(added.error());
  }
  // Net income to date enters equity only through its total, never as a row.
  if (auto added = util::addToTotal(report.totalEquity, report.netIncome, "total of equity");
      !added)
    return std::unexpected(added.error());
  // For example, a net income of 1200 to date with 800 of it before 1 January leaves 400 for the
  // current year.
  auto currentYear =
      narrowed(__int128{report.netIncome} - report.retainedEarnings, "current year net income");
  if (!currentYear) return std::unexpected(currentYear.error());
  report.currentYearNetIncome = *currentYear;
  return report;
}

}  // namespace tallyfox::store
