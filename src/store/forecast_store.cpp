#include "store/forecast_store.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "model/account.h"
#include "store/cash_accounts.h"
#include "store/query.h"
#include "store/recurring_finder.h"
#include "store/report_sql.h"
#include "store/sum_overflow.h"
#include "util/money.h"
#include "util/time.h"

namespace tallyfox::store {
namespace {

// Linux gives each thread its own nice value; the worker's passes yield to requests.
constexpr int kWorkerNice = 10;

constexpr const char* kFirstSchemaRow =
    "SELECT COUNT(*) FROM (SELECT 1 FROM sqlite_master LIMIT 1)";

// One projected occurrence of a recurring transaction.
struct FutureEvent {
  std::chrono::sys_days date;
  int64_t amount = 0;
};

// The transaction's occurrences from `today` through `horizon`: dates before today are stepped
// over, not projected.
void addEvents(const model::RecurringTransaction& recurring, std::chrono::sys_days today,
               std::chrono::sys_days horizon, std::vector<FutureEvent>& events) {
  const Frequency* frequency = frequencyNamed(recurring.frequency);
  auto date = util::parseDay(recurring.nextDate);
  if (frequency == nullptr || !date) return;
  int64_t step = frequency->stepDays;
  if (*date < today) {
    int64_t behind = (today - *date).count();
    *date += std::chrono::days((behind + step - 1) / step * step);
  }
  for (; *date <= horizon; *date += std::chrono::days(step)) {
    events.push_back({*date, recurring.avgAmount});
  }
}

}  // namespace

Result<model::ForecastData> projectForecast(int64_t currentBalance,
                                            std::vector<model::RecurringTransaction> recurring,
                                            std::chrono::sys_days today, int days) {
  std::vector<FutureEvent> events;
  for (const auto& transaction : recurring) {
    addEvents(transaction, today, today + std::chrono::days(days), events);
  }
  std::ranges::sort(events, {}, &FutureEvent::date);

  model::ForecastData data;
  data.currentBalance = currentBalance;
  data.recurring = std::move(recurring);
  data.daysOut = days;
  data.projectedLow = currentBalance;
  data.projectedHigh = currentBalance;
  int64_t balance = currentBalance;
  size_t applied = 0;
  for (int k = 0; k < days; ++k) {
    std::chrono::sys_days date = today + std::chrono::days(k);
    while (applied < events.size() && events[applied].date <= date) {
      if (auto added =
              util::addToTotal(balance, events[applied++].amount, "projected cash balance");
          !added)
        return std::unexpected(added.error());
    }
    data.points.push_back({util::formatDay(date), balance});
    if (balance < 0 && !data.runwayDays) data.runwayDays = k;
    data.projectedLow = std::min(data.projectedLow, balance);
    data.projectedHigh = std::max(data.projectedHigh, balance);
  }
  return data;
}

Result<model::ForecastData> ForecastStore::Forecast(int days) const {
  auto recurring = detectRecurring();
  if (!recurring) return std::unexpected(recurring.error());
  auto balance = currentBalance();
  if (!balance) return std::unexpected(balance.error());
  auto today = util::localToday();
  if (!today) return std::unexpected(today.error());
  return projectForecast(*balance, std::move(*recurring), *today, days);
}

ForecastStore::~ForecastStore() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

Result<std::vector<model::RecurringTransaction>> ForecastStore::detectRecurring() const {
  return withTransaction(
      *db_, [&](db::Connection& conn) { return recurringAt(conn, Caller::kRequest); },
      db::Transaction::Mode::kDeferred);
}

void ForecastStore::bookChanged() {
  {
    std::lock_guard lock(mu_);
    if (stopping_) return;
    changePending_ = true;
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
  }
  changed_.notify_one();
}

// Runs inside a read transaction: the counter then stays still while the history is read, so
// the answer kept belongs to the counter kept with it. The worker leaves a counter to the pass
// already answering it, or answered.
Result<std::vector<model::RecurringTransaction>> ForecastStore::recurringAt(db::Connection& conn,
                                                                            Caller caller) const {
  // The first read takes the shared lock that makes the counter trustworthy.
  if (auto locked = selectOne(conn, kFirstSchemaRow, firstInt64); !locked)
    return std::unexpected(locked.error());
  auto counter = conn.commitCounter();
  if (!counter) return std::unexpected(counter.error());
  if (!*counter) return readRecurring(conn);
  std::unique_lock lock(mu_);
  for (;;) {
    if (found_ && found_->commitCounter == **counter) return found_->recurring;
    // The worker keeps an answer up to date, and never starts one nobody has asked for.
    if (caller == Caller::kWorker && (!found_ || passCounter_ == *counter))
      return std::vector<model::RecurringTransaction>{};
    if (passCounter_ != *counter) break;
    passEnded_.wait(lock);
  }
  passCounter_ = *counter;
  lock.unlock();
  auto recurring = readRecurring(conn);
  lock.lock();
  if (passCounter_ == *counter) passCounter_.reset();
  if (recurring) found_ = Found{**counter, *recurring};
  passEnded_.notify_all();
  return recurring;
}

Result<std::vector<model::RecurringTransaction>> ForecastStore::readRecurring(
    db::Connection& conn) const {
  ++historyReads_;
  RecurringFinder finder;
  auto add = [&](const db::Statement& row) -> Status {
    if (stop_.load(std::memory_order_relaxed)) return fail("forecast store closed");
    finder.add({row.textView(0), row.textView(1), row.int64(2), row.int64(3), row.textView(4),
                row.textView(5), row.int64(6)});
    return {};
  };
  if (auto read = selectEach(conn, report_sql::kHistory, add, model::kUncategorizedCode); !read)
    return std::unexpected(read.error());
  return finder.found();
}

// The worker: one pass per burst of changes, below the priority of the requests it serves.
void ForecastStore::work() {
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
  std::unique_lock lock(mu_);
  for (;;) {
    changed_.wait(lock, [&] { return changePending_ || stopping_; });
    if (stopping_) return;
    changePending_ = false;
    lock.unlock();
    // A failed pass (the book closed, another program holding it) leaves the next request to
    // read the history itself.
    (void)withTransaction(
        *db_, [&](db::Connection& conn) { return recurringAt(conn, Caller::kWorker); },
        db::Transaction::Mode::kDeferred);
    lock.lock();
  }
}

Result<int64_t> ForecastStore::currentBalance() const {
  return withConnection(*db_, [](db::Connection& conn) -> Result<int64_t> {
    auto accounts = explainingSumOverflow(conn, readCashAccounts(conn));
    if (!accounts) return std::unexpected(accounts.error());
    int64_t balance = 0;
    for (const auto& account : *accounts) {
      if (auto added = util::addToTotal(balance, account.balance, "total of cash accounts"); !added)
        return std::unexpected(added.error());
    }
    return balance;
  });
}

}  // namespace tallyfox::store
