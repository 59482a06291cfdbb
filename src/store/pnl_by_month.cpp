// ReportStore::PnLByMonth: the profit and loss with a column per calendar month, from one grouped
// query over the accounts' day totals.
#include <fmt/format.h>

#include <chrono>
#include <string>
#include <vector>

#include "store/balance.h"
#include "store/query.h"
#include "store/report_sql.h"
#include "store/report_store.h"
#include "store/sum_overflow.h"
#include "util/money.h"
#include "util/time.h"

namespace tallyfox::store {
namespace {

// The sections in profit-and-loss order; net income adds each with its sign.
struct SectionKind {
  // Compared as a string with each row's account type; rows whose type is in no section are left
  // out of the report.
  const char* type;
  const char* label;
  // +1 or -1, multiplied into the section totals by addNetIncome; for example, income 500 and
  // expenses 200 give a net income of 500 − 200 = 300.
  int sign;
};
// PnLByMonth pushes report.sections in this order, and addNetIncome finds each section's sign by
// the same index, so the two must stay in the same order.
constexpr SectionKind kSections[] = {
    {"income", "Income", 1},
    {"cogs", "Cost of Goods Sold", -1},
    {"expense", "Expenses", -1},
    {"other_income", "Other Income", 1},
    {"other_expense", "Other Expenses", -1},
};

// One row of kPnLMonthSums.
struct MonthSums {
  int64_t accountId = 0;
  std::string code;
  std::string name;
  std::string accountType;
  // Matched as text against report.months; a month equal to no entry is skipped.
  std::string month;
  int64_t amount = 0;  // signed as the profit and loss signs the account's type
};

// Reads columns 0 to 6 of each row: id, code, name, type and month, plus two figures that
// signedBalance combines into the signed amount for that type.
Result<std::vector<MonthSums>> readMonthSums(db::Database& db, const std::string& from,
                                             const std::string& to) {
  auto read = [](const db::Statement& row) {
    std::string type = row.text(3);
    int64_t amount = signedBalance(type, row.int64(5), row.int64(6));
    return MonthSums{row.int64(0), row.text(1), row.text(2), std::move(type), row.text(4), amount};
  };
  return withConnection(db, [&](db::Connection& conn) {
    return explainingSumOverflow(conn,
                                 selectAll(conn, report_sql::kPnLMonthSums,
                                           refusingDayTotalsBeyond64Bits(conn, 7, read), from, to));
  });
}

// Linear search; returns -1 when the month is absent, and the caller skips such rows.
int monthIndexOf(const std::vector<std::string>& months, const std::string& month) {
  for (size_t i = 0; i < months.size(); ++i) {
    if (months[i] == month) return static_cast<int>(i);
  }
  return -1;
}

// Adds `amount` at month `index` of `row` and `section`, and to their totals.
Status add(model::MonthlySection& section, model::MonthlyAccountRow& row, size_t index,
           int64_t amount) {
  // Names the section in any error. The four totals are added in order and the first failure is
  // returned; PnLByMonth then returns that error and discards the report.
  const std::string what = "total of " + section.type;
  if (auto added = util::addToTotal(row.amounts[index], amount, what); !added) return added;
  if (auto added = util::addToTotal(row.total, amount, what); !added) return added;
  if (auto added = util::addToTotal(section.totals[index], amount, what); !added) return added;
  return util::addToTotal(section.total, amount, what);
}

// Adds sign × section total for each month and for the whole range, in section order; the first
// addToTotal failure is returned.
Status addNetIncome(model::PnLByMonthReport& report) {
  for (size_t s = 0; s < report.sections.size(); ++s) {
    const auto& section = report.sections[s];
    for (size_t i = 0; i < report.months.size(); ++i) {
      if (auto added = util::addToTotal(report.netIncome[i], kSections[s].sign * section.totals[i],
                                        "net income");
          !added)
        return added;
    }
    if (auto added = util::addToTotal(report.netIncomeTotal, kSections[s].sign * section.total,
                                      "net income");
        !added)
      return added;
  }
  return {};
}

}  // namespace

// Each calendar month from the month of `from` to the month of `to`, inclusive; for example,
// 2024-01-31 to 2024-03-01 gives January, February and March.
std::vector<std::string> monthsTouched(const std::string& from, const std::string& to,
                                       size_t limit) {
  std::vector<std::string> months;
  auto first = util::parseDay(from);
  auto last = util::parseDay(to);
  // An unparseable day or a reversed range gives no months, so PnLByMonth returns empty columns
  // without querying.
  if (!first || !last || *first > *last) return months;
  const std::chrono::year_month_day a{*first};
  const std::chrono::year_month_day b{*last};
  // Compared as year and month, so the day within the last month does not matter.
  const std::chrono::year_month end = b.year() / b.month();
  for (std::chrono::year_month m = a.year() / a.month(); m <= end && months.size() <= limit;
       m += std::chrono::months{1}) {
    months.push_back(util::formatMonth(m));
  }
  return months;
}

Result<model::PnLByMonthReport> ReportStore::PnLByMonth(const std::string& from,
                                                        const std::string& to) const {
  model::PnLByMonthReport report;
  report.from = from;
  report.to = to;
  report.months = monthsTouched(from, to, kMaxReportMonths);
  const size_t width = report.months.size();
  for (const auto& kind : kSections) {
    // Each section starts with one zero total per month column.
    report.sections.push_back({kind.type, kind.label, {}, std::vector<int64_t>(width), 0});
  }
  report.netIncome.assign(width, 0);
  // With no columns there is nothing to place, so no query runs.
  if (width == 0) return report;

  auto sums = readMonthSums(*db_, from, to);
  if (!sums) return std::unexpected(sums.error());
  for (const auto& sum : *sums) {
    int index = monthIndexOf(report.months, sum.month);
    // Zero amounts are skipped, so an account with only zero months gets no row.
    if (index < 0 || sum.amount == 0) continue;
    for (auto& section : report.sections) {
      if (section.type != sum.accountType) continue;
      // Rows come by code, so an account's months are together.
      if (section.rows.empty() || section.rows.back().accountId != sum.accountId) {
        // Opens a new row with one zero amount per month column for the next account.
        section.rows.push_back({sum.accountId, sum.code, sum.name, std::vector<int64_t>(width), 0});
      }
      if (auto added = add(section, section.rows.back(), index, sum.amount); !added)
        return std::unexpected(added.error());
    }
  }
  // Net income is computed only after every section total is complete.
  if (auto added = addNetIncome(report); !added) return std::unexpected(added.error());
  return report;
}

}  // namespace tallyfox::store
