// Recurring transactions found in the imported history, and the cash forecast built on them.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/database.h"
#include "model/forecast.h"
#include "util/result.h"

namespace tallyfox::store {

// One imported transaction of the history: its entry's memo and date and its category line.
// The texts are borrowed for the call that receives the row.
struct txnRow {
  std::string_view memo;
  std::string_view date;
  int64_t debit = 0;
  int64_t credit = 0;
  std::string_view accountName;
  std::string_view accountType;
};

// The middle value of `values` after sorting, or the mean of the two middle ones; 0 when empty.
double medianFloat(std::vector<double> values);

// Finds the recurring transactions of a history read row by row, ordered by memo, then date.
// Rows are grouped by NormalizeMemo of their memo (empty keys dropped) and the groups are
// judged in the order their keys first occur. Holds a few numbers per row, not its texts, so a
// long history is grouped as it streams from its query.
class RecurringFinder {
 public:
  void add(const txnRow& row);

  std::vector<model::RecurringTransaction> found() const;

 private:
  struct heldRow {
    int64_t amount;  // positive for money in on an income account, else for money out
    uint32_t group;
    uint32_t account;
    std::optional<std::chrono::sys_days> date;  // nullopt when the text is not a date
  };
  struct heldAccount {
    std::string name;
    std::string type;
  };

  std::optional<uint32_t> groupOf(std::string_view memo);
  uint32_t groupOfKey(std::string key);
  void growKeySlots();
  uint32_t accountOf(std::string_view name, std::string_view type);
  std::optional<model::RecurringTransaction> recurringOf(
      const std::string& key, std::span<const heldRow* const> rows) const;

  // Keys by group in first-seen order, with their hashes, and an open-addressing index over
  // them (group + 1, 0 for a free slot): a history holds about one key per row, and a node per
  // key in a std::unordered_map cost more than the rest of the grouping together.
  std::vector<std::string> keys_;
  std::vector<size_t> keyHashes_;
  std::vector<uint32_t> keySlots_;
  std::string lastMemo_;
  bool memoSeen_ = false;              // lastMemo_ holds the memo of the row added last
  std::optional<uint32_t> lastGroup_;  // of lastMemo_; nullopt when its key is empty
  std::unordered_map<std::string, uint32_t> accountOfKey_;
  std::vector<heldAccount> accounts_;
  std::string accountKey_;
  uint32_t lastAccount_ = 0;
  std::deque<heldRow> rows_;  // grows without moving what it holds
};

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
  Result<int64_t> currentBalance() const;

  std::shared_ptr<db::Database> db_;
};

}  // namespace tallyfox::store
