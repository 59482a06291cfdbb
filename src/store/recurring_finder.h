// Recurring transactions found in the imported history, and the frequencies they recur at.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/forecast.h"

namespace tallyfox::store {

// One imported transaction of the history: its entry's memo and date and its category line.
// The texts are borrowed for the call that receives the row.
struct TransactionRow {
  std::string_view memo;
  std::string_view date;
  int64_t debit = 0;
  int64_t credit = 0;
  std::string_view accountName;
  std::string_view accountType;
};

// A frequency: the band its median interval falls in (days, both ends included) and the fixed
// number of days between projected occurrences.
struct Frequency {
  std::string_view name;
  double lowDays;
  double highDays;
  int stepDays;
};

// The frequency called `name` ("weekly", "biweekly", "monthly", "quarterly", "annual"); null
// for any other name.
const Frequency* frequencyNamed(std::string_view name);

// The middle value of `values` after sorting, or the mean of the two middle ones; 0 when empty.
double medianFloat(std::vector<double> values);

// Finds the recurring transactions of a history read row by row, ordered by memo, then date.
// Rows are grouped by NormalizeMemo of their memo (empty keys dropped) and the groups are
// judged in the order their keys first occur. Holds a few numbers per row, not its texts, so a
// long history is grouped as it streams from its query.
class RecurringFinder {
 public:
  void add(const TransactionRow& row);

  std::vector<model::RecurringTransaction> found() const;

 private:
  struct HeldRow {
    int64_t amount;  // positive for money in on an income account, else for money out
    uint32_t group;
    uint32_t account;
    std::optional<std::chrono::sys_days> date;  // nullopt when the text is not a date
  };
  struct HeldAccount {
    std::string name;
    std::string type;
    bool income;  // model::isIncome(type)
  };

  std::optional<uint32_t> groupOf(std::string_view memo);
  uint32_t groupOfKey(std::string key);
  void growKeySlots();
  uint32_t accountOf(std::string_view name, std::string_view type);
  std::optional<model::RecurringTransaction> recurringOf(
      const std::string& key, std::span<const HeldRow* const> rows) const;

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
  std::vector<HeldAccount> accounts_;
  std::string accountKey_;
  uint32_t lastAccount_ = 0;
  std::deque<HeldRow> rows_;  // grows without moving what it holds
};

}  // namespace tallyfox::store
