#include "store/recurring_finder.h"

#include <algorithm>
#include <cmath>

#include "model/account.h"
#include "store/memo_key.h"
#include "util/time.h"

namespace tallyfox::store {
namespace {

constexpr size_t kMinOccurrences = 3;
constexpr double kMinConfidence = 0.3;

constexpr Frequency kFrequencies[] = {
    {"weekly", 5, 9, 7},        {"biweekly", 12, 18, 14},  {"monthly", 26, 35, 30},
    {"quarterly", 80, 100, 90}, {"annual", 350, 380, 365},
};

const Frequency* frequencyOfInterval(double medianDays) {
  for (const auto& frequency : kFrequencies) {
    if (medianDays >= frequency.lowDays && medianDays <= frequency.highDays) return &frequency;
  }
  return nullptr;
}

// 1 minus the intervals' population deviation over their mean, within 0 to 1; 0 when the mean
// is not above 0.
double steadiness(const std::vector<double>& intervals) {
  double mean = 0;
  for (double interval : intervals) mean += interval;
  mean /= static_cast<double>(intervals.size());
  if (mean <= 0) return 0;
  double squares = 0;
  for (double interval : intervals) squares += (interval - mean) * (interval - mean);
  double deviation = std::sqrt(squares / static_cast<double>(intervals.size()));
  return std::clamp(1 - deviation / mean, 0.0, 1.0);
}

}  // namespace

const Frequency* frequencyNamed(std::string_view name) {
  for (const auto& frequency : kFrequencies) {
    if (frequency.name == name) return &frequency;
  }
  return nullptr;
}

double medianFloat(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

void RecurringFinder::add(const TransactionRow& row) {
  auto group = groupOf(row.memo);
  if (!group) return;
  const uint32_t account = accountOf(row.accountName, row.accountType);
  const int64_t amount =
      accounts_[account].income ? row.credit - row.debit : row.debit - row.credit;
  rows_.push_back({amount, *group, account, util::parseDay(row.date)});
}

// The history comes sorted by memo, so a memo's rows follow each other and share one key.
std::optional<uint32_t> RecurringFinder::groupOf(std::string_view memo) {
  if (memoSeen_ && lastMemo_ == memo) return lastGroup_;
  lastMemo_.assign(memo);
  memoSeen_ = true;
  lastGroup_ = std::nullopt;
  std::string key = NormalizeMemo(memo);
  if (key.empty()) return lastGroup_;
  return lastGroup_ = groupOfKey(std::move(key));
}

uint32_t RecurringFinder::groupOfKey(std::string key) {
  if ((keys_.size() + 1) * 2 > keySlots_.size()) growKeySlots();
  const size_t hash = std::hash<std::string>{}(key);
  const size_t mask = keySlots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (keySlots_[slot] == 0) {
      keys_.push_back(std::move(key));
      keyHashes_.push_back(hash);
      keySlots_[slot] = static_cast<uint32_t>(keys_.size());
      return keySlots_[slot] - 1;
    }
    const uint32_t group = keySlots_[slot] - 1;
    if (keyHashes_[group] == hash && keys_[group] == key) return group;
  }
}

// Doubles the index (a power of two, at most half full) and places every key again.
void RecurringFinder::growKeySlots() {
  keySlots_.assign(std::max<size_t>(64, keySlots_.size() * 2), 0);
  const size_t mask = keySlots_.size() - 1;
  for (size_t group = 0; group < keys_.size(); ++group) {
    size_t slot = keyHashes_[group] & mask;
    while (keySlots_[slot] != 0) slot = (slot + 1) & mask;
    keySlots_[slot] = static_cast<uint32_t>(group + 1);
  }
}

// Neighbouring rows are mostly on one account; others are found by name and type.
uint32_t RecurringFinder::accountOf(std::string_view name, std::string_view type) {
  if (!accounts_.empty() && accounts_[lastAccount_].name == name &&
      accounts_[lastAccount_].type == type) {
    return lastAccount_;
  }
  accountKey_.assign(name).push_back('\0');
  accountKey_.append(type);
  auto [found, added] =
      accountOfKey_.try_emplace(accountKey_, static_cast<uint32_t>(accounts_.size()));
  if (added) accounts_.push_back({std::string(name), std::string(type), model::isIncome(type)});
  return lastAccount_ = found->second;
}

std::vector<model::RecurringTransaction> RecurringFinder::found() const {
  // The rows laid out group after group, each group's rows in history order.
  std::vector<size_t> groupStart(keys_.size() + 1, 0);
  for (const auto& row : rows_) ++groupStart[row.group + 1];
  for (size_t g = 0; g < keys_.size(); ++g) groupStart[g + 1] += groupStart[g];
  std::vector<const HeldRow*> grouped(rows_.size());
  std::vector<size_t> filled(groupStart.begin(), groupStart.end() - 1);
  for (const auto& row : rows_) grouped[filled[row.group]++] = &row;

  std::vector<model::RecurringTransaction> recurring;
  for (size_t g = 0; g < keys_.size(); ++g) {
    std::span<const HeldRow* const> rows(grouped.data() + groupStart[g],
                                         groupStart[g + 1] - groupStart[g]);
    if (auto found = recurringOf(keys_[g], rows)) recurring.push_back(std::move(*found));
  }
  return recurring;
}

std::optional<model::RecurringTransaction> RecurringFinder::recurringOf(
    const std::string& key, std::span<const HeldRow* const> rows) const {
  if (rows.size() < kMinOccurrences) return std::nullopt;
  std::vector<std::chrono::sys_days> dates;
  for (const HeldRow* row : rows) {
    if (row->date) dates.push_back(*row->date);
  }
  if (dates.size() < kMinOccurrences) return std::nullopt;
  std::sort(dates.begin(), dates.end());

  std::vector<double> intervals;
  for (size_t i = 1; i < dates.size(); ++i) {
    intervals.push_back(static_cast<double>((dates[i] - dates[i - 1]).count()));
  }
  const Frequency* frequency = frequencyOfInterval(medianFloat(intervals));
  if (frequency == nullptr) return std::nullopt;
  double confidence = steadiness(intervals);
  if (confidence < kMinConfidence) return std::nullopt;

  // The rows' average cash effect (truncated), counted as money in when the last row is on an
  // income account, else turned into money out.
  // Summed in 128 bits: a book written elsewhere may hold amounts whose sum leaves 64, while
  // their average never does.
  __int128 sum = 0;
  for (const HeldRow* row : rows) sum += row->amount;
  const auto average = static_cast<int64_t>(sum / static_cast<__int128>(rows.size()));
  const HeldAccount& account = accounts_[rows.back()->account];
  return model::RecurringTransaction{
      .normalizedMemo = key,
      .frequency = std::string(frequency->name),
      .avgAmount = account.income ? average : -average,
      .occurrences = static_cast<int64_t>(rows.size()),
      .lastDate = util::formatDay(dates.back()),
      .nextDate = util::formatDay(dates.back() + std::chrono::days(frequency->stepDays)),
      .confidence = std::round(confidence * 100) / 100,
      .accountName = account.name,
      .accountType = account.type,
  };
}

}  // namespace tallyfox::store
