// Recurring transactions found in the imported history, and the cash forecast built on them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/database.h"
#include "model/forecast.h"
#include "util/result.h"

namespace tallyfox::store {

// One imported transaction of the history: its entry's memo and date and its category line.
struct txnRow {
  std::string memo;
  std::string date;
  int64_t debit = 0;
  int64_t credit = 0;
  std::string accountName;
  std::string accountType;
};

// The middle value of `values` after sorting, or the mean of the two middle ones; 0 when empty.
double medianFloat(std::vector<double> values);

// The recurring transactions of `history`, which comes ordered by memo, then date. Rows are
// grouped by NormalizeMemo of their memo (empty keys dropped) and the groups are judged in the
// order their keys first occur.
std::vector<model::RecurringTransaction> findRecurring(const std::vector<txnRow>& history);

// Projects `days` daily balances from `today` on, starting at `currentBalance` and adding each
// recurring transaction's amount on its dates from its next date on, in steps of its frequency.
model::ForecastData projectForecast(int64_t currentBalance,
                                    std::vector<model::RecurringTransaction> recurring,
                                    std::chrono::sys_days today, int days);

// Read-only forecasting over one book. Thread-safe; borrows the book handle.
class ForecastStore {
 public:
  explicit ForecastStore(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

  // The forecast over `days` days (1 to 365) from today (util::today()), from the balance of
  // the non-placeholder asset accounts.
  Result<model::ForecastData> Forecast(int days) const;

  // The recurring transactions among the entries that statement imports wrote.
  Result<std::vector<model::RecurringTransaction>> detectRecurring() const;

 private:
  Result<std::vector<txnRow>> readHistory() const;
  Result<int64_t> currentBalance() const;

  std::shared_ptr<db::Database> db_;
};

}  // namespace tallyfox::store
