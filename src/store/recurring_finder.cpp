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
constexpr uint32_t kDropped = UINT32_MAX;  // HeldRow::group of a removed row
// Rows added out of entry order that removal searches one by one before it orders them.
constexpr size_t kUnorderedRows = 4096;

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

std::pair<uint32_t, bool> TextIndex::intern(std::string_view text) {
  if ((texts_.size() + 1) * 2 > slots_.size()) growSlots();
  const size_t hash = std::hash<std::string_view>{}(text);
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0) {
      texts_.emplace_back(text);
      hashes_.push_back(hash);
      slots_[slot] = static_cast<uint32_t>(texts_.size());
      return {slots_[slot] - 1, true};
    }
    const uint32_t number = slots_[slot] - 1;
    if (hashes_[number] == hash && texts_[number] == text) return {number, false};
  }
}

// Doubles the index (a power of two, at most half full) and places every text again.
void TextIndex::growSlots() {
  slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0);
  const size_t mask = slots_.size() - 1;
  for (size_t number = 0; number < texts_.size(); ++number) {
    size_t slot = hashes_[number] & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(number + 1);
  }
}

void RecurringFinder::add(const TransactionRow& row) {
  const auto [memo, firstSeen] = memos_.intern(row.memo);
  auto group = groupOfMemo(memo, firstSeen);
  if (!group) return;
  const uint32_t account = accountOf(row.accountName, row.accountType);
  const int64_t amount =
      accounts_[account].income ? row.credit - row.debit : row.debit - row.credit;
  // Rows read in entry order, as a pass reads them, stay ordered for free.
  if (ordered_ == rows_.size() && (rows_.empty() || rows_.back().entryId <= row.entryId))
    ++ordered_;
  rows_.push_back({amount, row.entryId, *group, account, memo, dateOf(row.date)});
  touch(*group);
}

void RecurringFinder::remove(std::span<const int64_t> entryIds) {
  if (rows_.size() - ordered_ > kUnorderedRows) orderRows();
  auto drop = [&](HeldRow& row) {
    if (row.group == kDropped) return;
    touch(row.group);
    row.group = kDropped;
    ++dead_;
  };
  const auto ordered = rows_.begin() + static_cast<std::ptrdiff_t>(ordered_);
  for (int64_t entryId : entryIds) {
    for (HeldRow& row : std::ranges::equal_range(rows_.begin(), ordered, entryId, std::less<>{},
                                                 &HeldRow::entryId))
      drop(row);
  }
  for (auto row = ordered; row != rows_.end(); ++row) {
    if (std::ranges::binary_search(entryIds, row->entryId)) drop(*row);
  }
  if (dead_ * 4 > rows_.size()) dropRemoved();
}

void RecurringFinder::clearRows() {
  rows_.clear();
  ordered_ = 0;
  dead_ = 0;
  answers_.clear();
}

void RecurringFinder::touch(uint32_t group) {
  if (group < answers_.size()) answers_[group].current = false;
}

// Rows equal in entry id keep the order they were added in: the ordered part's come first.
void RecurringFinder::orderRows() {
  const auto ordered = rows_.begin() + static_cast<std::ptrdiff_t>(ordered_);
  auto byEntry = [](const HeldRow& a, const HeldRow& b) { return a.entryId < b.entryId; };
  std::stable_sort(ordered, rows_.end(), byEntry);
  std::inplace_merge(rows_.begin(), ordered, rows_.end(), byEntry);
  ordered_ = rows_.size();
}

void RecurringFinder::dropRemoved() {
  auto removed = [](const HeldRow& row) { return row.group == kDropped; };
  ordered_ -= static_cast<size_t>(
      std::count_if(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(ordered_), removed));
  std::erase_if(rows_, removed);
  dead_ = 0;
}

// Each distinct memo is normalized once.
std::optional<uint32_t> RecurringFinder::groupOfMemo(uint32_t memo, bool firstSeen) {
  if (!firstSeen) return groupOfMemo_[memo];
  std::optional<uint32_t> group;
  if (std::string key = NormalizeMemo(memos_.text(memo)); !key.empty())
    group = keys_.intern(key).first;
  groupOfMemo_.push_back(group);
  return group;
}

uint32_t RecurringFinder::dateOf(std::string_view date) {
  const auto [number, firstSeen] = dates_.intern(date);
  if (firstSeen) days_.push_back(util::parseDay(date));
  return number;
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

// History order: memo, then date, then entry id, texts compared byte-wise. Rows equal in all
// three keep the order they were added in.
bool RecurringFinder::comesAfter(const HeldRow& row, const HeldRow& other) const {
  if (row.memo != other.memo) return memos_.text(row.memo) > memos_.text(other.memo);
  if (row.date != other.date) return dates_.text(row.date) > dates_.text(other.date);
  return row.entryId > other.entryId;
}

// Only the groups whose rows changed since the last call are judged again.
std::vector<model::RecurringTransaction> RecurringFinder::found() const {
  answers_.resize(keys_.size());
  auto stale = [&](const HeldRow& row) {
    return row.group != kDropped && !answers_[row.group].current;
  };
  // The rows of those groups laid out group after group, each group's in the order added.
  std::vector<size_t> groupStart(keys_.size() + 1, 0);
  for (const auto& row : rows_) {
    if (stale(row)) ++groupStart[row.group + 1];
  }
  for (size_t g = 0; g < keys_.size(); ++g) groupStart[g + 1] += groupStart[g];
  std::vector<const HeldRow*> grouped(groupStart.back());
  std::vector<size_t> filled(groupStart.begin(), groupStart.end() - 1);
  for (const auto& row : rows_) {
    if (stale(row)) grouped[filled[row.group]++] = &row;
  }

  // Most keys occur once or twice: only those that may recur are judged.
  for (uint32_t g = 0; g < keys_.size(); ++g) {
    GroupAnswer& answer = answers_[g];
    if (answer.current) continue;
    answer = {.current = true};
    std::span<const HeldRow* const> rows(grouped.data() + groupStart[g],
                                         groupStart[g + 1] - groupStart[g]);
    if (rows.size() < kMinOccurrences) continue;
    answer.smallestMemo = rows.front()->memo;
    const HeldRow* last = rows.front();
    for (const HeldRow* row : rows.subspan(1)) {
      if (row->memo != answer.smallestMemo &&
          memos_.text(row->memo) < memos_.text(answer.smallestMemo))
        answer.smallestMemo = row->memo;
      if (!comesAfter(*last, *row)) last = row;
    }
    if (auto found = recurringOf(g, rows, accounts_[last->account]))
      answer.recurring = std::make_unique<model::RecurringTransaction>(std::move(*found));
  }

  std::vector<uint32_t> order;
  for (uint32_t g = 0; g < keys_.size(); ++g) {
    if (answers_[g].recurring) order.push_back(g);
  }
  std::ranges::sort(order, [&](uint32_t a, uint32_t b) {
    return memos_.text(answers_[a].smallestMemo) < memos_.text(answers_[b].smallestMemo);
  });
  std::vector<model::RecurringTransaction> recurring;
  recurring.reserve(order.size());
  for (uint32_t g : order) recurring.push_back(*answers_[g].recurring);
  return recurring;
}

std::optional<model::RecurringTransaction> RecurringFinder::recurringOf(
    uint32_t group, std::span<const HeldRow* const> rows, const HeldAccount& account) const {
  if (rows.size() < kMinOccurrences) return std::nullopt;
  std::vector<std::chrono::sys_days> dates;
  for (const HeldRow* row : rows) {
    if (const auto& day = days_[row->date]) dates.push_back(*day);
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
  return model::RecurringTransaction{
      .normalizedMemo = keys_.text(group),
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
