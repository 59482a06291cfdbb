// The cash forecast: recurring transactions of the imported history projected from today.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "db/database.h"
#include "model/forecast.h"
#include "util/result.h"

namespace tallyfox::store {

// Projects `days` daily balances from `today` on, starting at `currentBalance` and adding each
// recurring transaction's amount on its dates from its next date on, in steps of its frequency.
// Fails "projected cash balance is out of range" when a balance would leave 64 bits.
Result<model::ForecastData> projectForecast(int64_t currentBalance,
                                            std::vector<model::RecurringTransaction> recurring,
                                            std::chrono::sys_days today, int days);

// Read-only forecasting over one book. Thread-safe; borrows the book handle.
class ForecastStore {
 public:
  explicit ForecastStore(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

  // The forecast over `days` days (1 to 365) from today (util::today()), from the balance of
  // the cash accounts (readCashAccounts).
  Result<model::ForecastData> Forecast(int days) const;

  // The recurring transactions among the entries that statement imports wrote. The answer is
  // kept with the book's commit counter and given again while no commit (by this program or
  // another) has changed the book: the history pass reads every imported entry.
  Result<std::vector<model::RecurringTransaction>> detectRecurring() const;

 private:
  struct Found {
    uint32_t commitCounter;
    std::vector<model::RecurringTransaction> recurring;
  };

  Result<std::vector<model::RecurringTransaction>> readRecurring(db::Connection& conn) const;
  Result<int64_t> currentBalance() const;

  std::shared_ptr<db::Database> db_;
  mutable std::mutex foundMu_;
  mutable std::optional<Found> found_;  // guarded by foundMu_
};

}  // namespace tallyfox::store
