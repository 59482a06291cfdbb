// The cash forecast: recurring transactions of the imported history projected from today.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "db/database.h"
#include "model/forecast.h"
#include "store/recurring_finder.h"
#include "util/result.h"

namespace tallyfox::store {

// Projects `days` daily balances from `today` on, starting at `currentBalance` and adding each
// recurring transaction's amount on its dates from its next date on, in steps of its frequency.
// Fails "projected cash balance is out of range" when a balance would leave 64 bits.
Result<model::ForecastData> projectForecast(int64_t currentBalance,
                                            std::vector<model::RecurringTransaction> recurring,
                                            std::chrono::sys_days today, int days);

class HistoryChanges;

// Read-only forecasting over one book. Thread-safe; borrows the book handle, and watches the
// changes this program commits through it. After this program commits a change (bookChanged),
// one background worker finds the recurring transactions again, so the next forecast finds them
// ready.
class ForecastStore {
 public:
  explicit ForecastStore(std::shared_ptr<db::Database> db);
  // Stops the background worker: a run in progress ends at its next row.
  ~ForecastStore();
  ForecastStore(const ForecastStore&) = delete;
  ForecastStore& operator=(const ForecastStore&) = delete;

  // The forecast over `days` days (1 to 365) from today (util::today()), from the balance of
  // the cash accounts (readCashAccounts).
  Result<model::ForecastData> Forecast(int days) const;

  // The recurring transactions among the entries that statement imports wrote. The answer is
  // kept with the book's commit counter and given again while no commit (by this program or
  // another) has changed the book. The history's rows are kept too: when every commit since
  // is one of this program's, a pass reads only the entries those commits changed; otherwise
  // (another program wrote, an account changed, a book in WAL mode) it reads every imported
  // entry. A call that finds a pass running for the book as it is waits for that pass instead
  // of starting one.
  Result<std::vector<model::RecurringTransaction>> detectRecurring() const;

  // Tells the store that this program has committed a change. Once a recurring answer has been
  // asked for, the background worker, at low priority, reads the history again unless an answer
  // for the book as it is already exists;
  // calls during its run ask for one more run after it, never for a second one at once.
  void bookChanged();

  // How many times the history was read, by requests and the worker together, whole or in part.
  uint64_t historyReads() const { return historyReads_; }
  // How many of those reads took only the entries this program's commits changed.
  uint64_t partialReads() const { return partialReads_; }

 private:
  struct Found {
    uint32_t commitCounter;
    std::vector<model::RecurringTransaction> recurring;
  };
  enum class Caller { kRequest, kWorker };
  // What history_ holds: the book at `counter`, with this program's first `commits` changing
  // commits in it.
  struct Kept {
    uint32_t counter;
    uint64_t commits;
  };
  enum class PartialRead { kDone, kWholeNeeded, kBookChanged };

  Result<std::vector<model::RecurringTransaction>> recurringFor(Caller caller) const;
  Result<std::optional<std::vector<model::RecurringTransaction>>> passOver(db::Connection& conn,
                                                                           Caller caller,
                                                                           bool shortReads) const;
  Result<std::optional<std::vector<model::RecurringTransaction>>> readRecurring(
      db::Connection& conn, std::optional<uint32_t> counter, bool shortReads) const;
  Result<PartialRead> readChanged(db::Connection& conn, uint32_t counter, bool shortReads) const;
  Result<std::optional<std::vector<model::RecurringTransaction>>> readWhole(
      db::Connection& conn, std::optional<uint32_t> counter, bool shortReads) const;
  Result<int64_t> currentBalance() const;
  void work();

  std::shared_ptr<db::Database> db_;
  std::shared_ptr<HistoryChanges> changes_;
  mutable std::mutex historyMu_;      // one read of the history at a time
  mutable RecurringFinder history_;   // guarded by historyMu_
  mutable std::optional<Kept> kept_;  // guarded by historyMu_; nullopt: history_ is no base
  mutable std::mutex mu_;
  mutable std::condition_variable passEnded_;
  mutable std::optional<Found> found_;           // guarded by mu_
  mutable std::optional<uint32_t> passCounter_;  // of the pass running; guarded by mu_
  mutable std::atomic<uint64_t> historyReads_ = 0;
  mutable std::atomic<uint64_t> partialReads_ = 0;
  std::condition_variable changed_;
  bool changePending_ = false;      // guarded by mu_
  bool stopping_ = false;           // guarded by mu_
  std::atomic<bool> stop_ = false;  // stopping_, read by a pass at every row
  std::thread worker_;              // started by the first bookChanged
};

}  // namespace tallyfox::store
