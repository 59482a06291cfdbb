// Recurring transactions found in the imported history, and the frequencies they recur at.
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
#include <utility>
#include <vector>

#include "model/forecast.h"

namespace tallyfox::store {

// One imported transaction of the history: its entry's memo, date and id, and its category line.
// The texts are borrowed for the call that receives the row.
struct TransactionRow {
  std::string_view memo;
  std::string_view date;
  int64_t debit = 0;
  int64_t credit = 0;
  std::string_view accountName;
  std::string_view accountType;
  int64_t entryId = 0;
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

// Distinct texts numbered in first-seen order, with an open-addressing index over them (number
// + 1, 0 for a free slot): a history holds tens of thousands of distinct memos, and a node per
// text in a std::unordered_map cost more than the rest of the grouping together.
class TextIndex {
 public:
  // The number of `text`, and whether it was seen for the first time.
  std::pair<uint32_t, bool> intern(std::string_view text);
  const std::string& text(uint32_t number) const { return texts_[number]; }
  size_t size() const { return texts_.size(); }

 private:
  void growSlots();

  std::vector<std::string> texts_;
  std::vector<size_t> hashes_;
  std::vector<uint32_t> slots_;
};

// Finds the recurring transactions of a history read row by row, in any order, and keeps the
// rows so that the entries that changed can be replaced and the history judged again. Rows are
// grouped by NormalizeMemo of their memo (empty keys dropped) and the groups are judged in the
// order of each one's smallest raw memo (byte-wise), as if the history were sorted by memo, date
// and entry id; a group's account is that of its last row in that order. Holds a few numbers per
// row and each distinct memo and date once, and normalizes each distinct memo once in its life,
// so a long history is grouped as it streams from its query; `found` judges again only the groups
// whose rows came or went since its last call. One user at a time, `found` included.
class RecurringFinder {
 public:
  void add(const TransactionRow& row);
  // Drops the rows held of the entries `entryIds` lists in ascending order.
  void remove(std::span<const int64_t> entryIds);
  // Drops every row; what was learnt of memos and dates stays.
  void clearRows();
  // The rows held.
  size_t size() const { return rows_.size() - dead_; }

  std::vector<model::RecurringTransaction> found() const;

 private:
  struct HeldRow {
    int64_t amount;  // positive for money in on an income account, else for money out
    int64_t entryId;
    uint32_t group;  // in keys_; a mark instead once removed
    uint32_t account;
    uint32_t memo;  // in memos_
    uint32_t date;  // in dates_
  };
  struct HeldAccount {
    std::string name;
    std::string type;
    bool income;  // model::isIncome(type)
  };
  // A group's judgement as last found, kept until one of its rows comes or goes.
  struct GroupAnswer {
    bool current = false;
    uint32_t smallestMemo = 0;                               // in memos_, among the group's rows
    std::unique_ptr<model::RecurringTransaction> recurring;  // null: the group does not recur
  };
  using Rows = std::deque<HeldRow>;

  std::optional<uint32_t> groupOfMemo(uint32_t memo, bool firstSeen);
  uint32_t dateOf(std::string_view date);
  uint32_t accountOf(std::string_view name, std::string_view type);
  bool comesAfter(const HeldRow& row, const HeldRow& other) const;
  void touch(uint32_t group);
  void orderRows();
  void dropRemoved();
  std::optional<model::RecurringTransaction> recurringOf(uint32_t group,
                                                         std::span<const HeldRow* const> rows,
                                                         const HeldAccount& account) const;

  TextIndex memos_;
  std::vector<std::optional<uint32_t>> groupOfMemo_;  // by memo; nullopt when its key is empty
  TextIndex keys_;                                    // by group
  TextIndex dates_;
  std::vector<std::optional<std::chrono::sys_days>> days_;  // by date; nullopt: not a date
  std::unordered_map<std::string, uint32_t> accountOfKey_;
  std::vector<HeldAccount> accounts_;
  std::string accountKey_;
  uint32_t lastAccount_ = 0;
  // Stably ordered by entry id up to ordered_, for removal; the rest in the order added.
  Rows rows_;
  size_t ordered_ = 0;
  size_t dead_ = 0;                           // removed rows still in rows_
  mutable std::vector<GroupAnswer> answers_;  // by group
};

}  // namespace tallyfox::store
