#include "store/forecast_store.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "store/memo_key.h"
#include "store/query_rows.h"
#include "store/report_calendar.h"
#include "store/report_sql.h"

namespace tallyfox::store {
namespace {

constexpr size_t kMinOccurrences = 3;
constexpr double kMinConfidence = 0.3;

// A frequency: the band its median interval falls in (days, both ends included) and the fixed
// number of days between projected occurrences.
struct Frequency {
  std::string_view name;
  double lowDays;
  double highDays;
  int stepDays;
};

constexpr Frequency kFrequencies[] = {
    {"weekly", 5, 9, 7},        {"biweekly", 12, 18, 14},  {"monthly", 26, 35, 30},
    {"quarterly", 80, 100, 90}, {"annual", 350, 380, 365},
};

// One projected occurrence of a recurring transaction.
struct futureEvent {
  std::chrono::sys_days date;
  int64_t amount = 0;
};

const Frequency* frequencyOfInterval(double medianDays) {
  for (const auto& frequency : kFrequencies) {
    if (medianDays >= frequency.lowDays && medianDays <= frequency.highDays) return &frequency;
  }
  return nullptr;
}

const Frequency* frequencyNamed(std::string_view name) {
  for (const auto& frequency : kFrequencies) {
    if (frequency.name == name) return &frequency;
  }
  return nullptr;
}

bool isIncomeType(std::string_view accountType) {
  return accountType == "income" || accountType == "other_income";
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

// The transaction's occurrences from `today` through `horizon`: dates before today are stepped
// over, not projected.
void addEvents(const model::RecurringTransaction& recurring, std::chrono::sys_days today,
               std::chrono::sys_days horizon, std::vector<futureEvent>& events) {
  const Frequency* frequency = frequencyNamed(recurring.frequency);
  auto date = parseDay(recurring.nextDate);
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

double medianFloat(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

void RecurringFinder::add(const txnRow& row) {
  auto group = groupOf(row.memo);
  if (!group) return;
  const int64_t amount =
      isIncomeType(row.accountType) ? row.credit - row.debit : row.debit - row.credit;
  rows_.push_back(
      {amount, *group, accountOf(row.accountName, row.accountType), parseDay(row.date)});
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
  if (added) accounts_.push_back({std::string(name), std::string(type)});
  return lastAccount_ = found->second;
}

std::vector<model::RecurringTransaction> RecurringFinder::found() const {
  // The rows laid out group after group, each group's rows in history order.
  std::vector<size_t> groupStart(keys_.size() + 1, 0);
  for (const auto& row : rows_) ++groupStart[row.group + 1];
  for (size_t g = 0; g < keys_.size(); ++g) groupStart[g + 1] += groupStart[g];
  std::vector<const heldRow*> grouped(rows_.size());
  std::vector<size_t> filled(groupStart.begin(), groupStart.end() - 1);
  for (const auto& row : rows_) grouped[filled[row.group]++] = &row;

  std::vector<model::RecurringTransaction> recurring;
  for (size_t g = 0; g < keys_.size(); ++g) {
    std::span<const heldRow* const> rows(grouped.data() + groupStart[g],
                                         groupStart[g + 1] - groupStart[g]);
    if (auto found = recurringOf(keys_[g], rows)) recurring.push_back(std::move(*found));
  }
  return recurring;
}

std::optional<model::RecurringTransaction> RecurringFinder::recurringOf(
    const std::string& key, std::span<const heldRow* const> rows) const {
  if (rows.size() < kMinOccurrences) return std::nullopt;
  std::vector<std::chrono::sys_days> dates;
  for (const heldRow* row : rows) {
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
  int64_t sum = 0;
  for (const heldRow* row : rows) sum += row->amount;
  const int64_t average = sum / static_cast<int64_t>(rows.size());
  const heldAccount& account = accounts_[rows.back()->account];
  return model::RecurringTransaction{
      .normalizedMemo = key,
      .frequency = std::string(frequency->name),
      .avgAmount = isIncomeType(account.type) ? average : -average,
      .occurrences = static_cast<int64_t>(rows.size()),
      .lastDate = formatDay(dates.back()),
      .nextDate = formatDay(dates.back() + std::chrono::days(frequency->stepDays)),
      .confidence = std::round(confidence * 100) / 100,
      .accountName = account.name,
      .accountType = account.type,
  };
}

model::ForecastData projectForecast(int64_t currentBalance,
                                    std::vector<model::RecurringTransaction> recurring,
                                    std::chrono::sys_days today, int days) {
  std::vector<futureEvent> events;
  for (const auto& transaction : recurring) {
    addEvents(transaction, today, today + std::chrono::days(days), events);
  }
  std::sort(events.begin(), events.end(),
            [](const futureEvent& a, const futureEvent& b) { return a.date < b.date; });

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
      balance += events[applied++].amount;
    }
    data.points.push_back({formatDay(date), balance});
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
  auto today = localToday();
  if (!today) return std::unexpected(today.error());
  return projectForecast(*balance, std::move(*recurring), *today, days);
}

Result<std::vector<model::RecurringTransaction>> ForecastStore::detectRecurring() const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto stmt = (*conn)->prepare(report_sql::kHistory);
  if (!stmt) return std::unexpected(stmt.error());
  RecurringFinder finder;
  auto read = forEachRow(*stmt, [&](const db::Statement& row) {
    finder.add({row.textView(0), row.textView(1), row.int64(2), row.int64(3), row.textView(4),
                row.textView(5)});
  });
  if (!read) return std::unexpected(read.error());
  return finder.found();
}

Result<int64_t> ForecastStore::currentBalance() const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto stmt = (*conn)->prepare(report_sql::kAssetBalance);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  return *row ? stmt->int64(0) : 0;
}

}  // namespace tallyfox::store
