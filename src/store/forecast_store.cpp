#include "store/forecast_store.h"

#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "model/account.h"
#include "store/cash_accounts.h"
#include "store/history_changes.h"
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

// Imported entries per read of the history: each chunk is its own short read, so a pass over a
// large book holds a writer off for one chunk, not for the whole history.
constexpr int64_t kHistoryChunk = 20000;
// Passes a request tries in short reads while commits land between them.
constexpr int kShortReadAttempts = 3;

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

ForecastStore::ForecastStore(std::shared_ptr<db::Database> db)
    : db_(std::move(db)), changes_(std::make_shared<HistoryChanges>()) {
  db_->observeChanges(changes_);
}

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
  return recurringFor(Caller::kRequest);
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

// A pass whose history changed between two of its reads is read again; after a few tries the
// whole history is read in one read, which holds writers off meanwhile but always finishes.
Result<std::vector<model::RecurringTransaction>> ForecastStore::recurringFor(Caller caller) const {
  for (int attempt = 1;; ++attempt) {
    const bool shortReads = attempt <= kShortReadAttempts;
    auto pass = withConnection(*db_, [&](db::Connection& conn) {
      if (shortReads) return passOver(conn, caller, true);
      return inTransaction(
          conn, [&] { return passOver(conn, caller, false); }, db::Transaction::Mode::kDeferred);
    });
    if (!pass) return std::unexpected(pass.error());
    if (*pass) return std::move(**pass);
    // The worker leaves a changed book to the next change's notice or the next request.
    if (caller == Caller::kWorker) return std::vector<model::RecurringTransaction>{};
  }
}

// The answer kept with the counter read first, or one pass over the history, kept with it.
// The worker leaves a counter to the pass already answering it, or answered. nullopt when the
// book changed during the pass.
Result<std::optional<std::vector<model::RecurringTransaction>>> ForecastStore::passOver(
    db::Connection& conn, Caller caller, bool shortReads) const {
  auto counter = shortReads ? inTransaction(
                                  conn, [&] { return lockedCommitCounter(conn); },
                                  db::Transaction::Mode::kDeferred)
                            : lockedCommitCounter(conn);
  if (!counter) return std::unexpected(counter.error());
  // Without a counter (a book in WAL mode, whose readers never hold writers off) nothing is
  // kept, and one read sees one state of the book.
  if (!*counter) {
    if (!shortReads) return readRecurring(conn, std::nullopt, false);
    return inTransaction(
        conn, [&] { return readRecurring(conn, std::nullopt, false); },
        db::Transaction::Mode::kDeferred);
  }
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
  auto recurring = readRecurring(conn, **counter, shortReads);
  lock.lock();
  if (passCounter_ == *counter) passCounter_.reset();
  if (recurring && *recurring) found_ = Found{**counter, **recurring};
  passEnded_.notify_all();
  return recurring;
}

// One read at a time keeps the history's rows: a partial read when every commit since they were
// read is known, else a whole one. nullopt when the book is no longer at `counter`.
Result<std::optional<std::vector<model::RecurringTransaction>>> ForecastStore::readRecurring(
    db::Connection& conn, std::optional<uint32_t> counter, bool shortReads) const {
  std::lock_guard pass(historyMu_);
  ++historyReads_;
  if (counter) {
    auto partial = readChanged(conn, *counter, shortReads);
    if (!partial) return std::unexpected(partial.error());
    if (*partial == PartialRead::kBookChanged) return std::nullopt;
    if (*partial == PartialRead::kDone) {
      ++partialReads_;
      return history_.found();
    }
  }
  return readWhole(conn, counter, shortReads);
}

// Replaces the kept rows of the entries this program changed since they were read, in one read
// that first checks the book is at `counter` and that the commits since the kept rows, counted by
// the book, are exactly this program's.
Result<ForecastStore::PartialRead> ForecastStore::readChanged(db::Connection& conn,
                                                              uint32_t counter,
                                                              bool shortReads) const {
  if (!kept_) return PartialRead::kWholeNeeded;
  auto read = [&]() -> Result<PartialRead> {
    if (shortReads) {
      auto now = lockedCommitCounter(conn);
      if (!now) return std::unexpected(now.error());
      if (*now != counter) return PartialRead::kBookChanged;
    }
    auto since = changes_->since(kept_->commits);
    if (!since || since->whole ||
        kept_->counter + static_cast<uint32_t>(since->commits - kept_->commits) != counter)
      return PartialRead::kWholeNeeded;
    struct Row {
      std::string memo, date;
      int64_t debit, credit;
      std::string accountName, accountType;
      int64_t entryId;
    };
    std::vector<Row> rows;
    auto keep = [&](const db::Statement& row) {
      rows.push_back({row.text(0), row.text(1), row.int64(2), row.int64(3), row.text(4),
                      row.text(5), row.int64(6)});
    };
    if (auto read = selectEach(conn, report_sql::kHistoryOfEntries, keep, model::kUncategorizedCode,
                               fmt::format("[{}]", fmt::join(since->entries, ",")));
        !read)
      return std::unexpected(read.error());
    history_.remove(since->entries);
    for (const auto& row : rows) {
      history_.add({row.memo, row.date, row.debit, row.credit, row.accountName, row.accountType,
                    row.entryId});
    }
    kept_ = Kept{counter, since->commits};
    changes_->forget(since->commits);
    return PartialRead::kDone;
  };
  if (!shortReads) return read();
  return inTransaction(conn, read, db::Transaction::Mode::kDeferred);
}

// Reads the whole history in chunks of entries, in entry order, into the kept rows. With
// `shortReads` each chunk is its own read, which first checks that the book is still at
// `counter`; nullopt when it is not. The rows are a base for partial reads only when no commit
// of this program was under way when the book was first seen at `counter`.
Result<std::optional<std::vector<model::RecurringTransaction>>> ForecastStore::readWhole(
    db::Connection& conn, std::optional<uint32_t> counter, bool shortReads) const {
  kept_.reset();
  history_.clearRows();
  std::optional<uint64_t> commits;
  bool firstChunk = true;
  int64_t lastEntry = 0;
  int64_t rows = 0;
  auto add = [&](const db::Statement& row) -> Status {
    if (stop_.load(std::memory_order_relaxed)) return fail("forecast store closed");
    lastEntry = row.int64(6);
    ++rows;
    history_.add({row.textView(0), row.textView(1), row.int64(2), row.int64(3), row.textView(4),
                  row.textView(5), lastEntry});
    return {};
  };
  // true once the chunk is read, false when the book is no longer at `counter`.
  auto readChunk = [&]() -> Result<bool> {
    if (shortReads) {
      auto now = lockedCommitCounter(conn);
      if (!now) return std::unexpected(now.error());
      if (*now != counter) return false;
    }
    // The book is read and still, so every commit told so far is in it.
    if (firstChunk && counter) {
      commits = changes_->settled();
      firstChunk = false;
    }
    rows = 0;
    if (auto read = selectEach(conn, report_sql::kHistory, add, model::kUncategorizedCode,
                               lastEntry, kHistoryChunk);
        !read)
      return std::unexpected(read.error());
    return true;
  };
  do {
    auto read =
        shortReads ? inTransaction(conn, readChunk, db::Transaction::Mode::kDeferred) : readChunk();
    if (!read) return std::unexpected(read.error());
    if (!*read) return std::nullopt;
  } while (rows == kHistoryChunk);
  if (counter && commits) {
    kept_ = Kept{*counter, *commits};
    changes_->forget(*commits);
  }
  return history_.found();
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
    (void)recurringFor(Caller::kWorker);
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
