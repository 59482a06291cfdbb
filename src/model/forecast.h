// API records of the cash forecast and the recurring transactions it projects.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tallyfox::model {

// A run of imported transactions with one memo key that comes back at a steady interval.
struct RecurringTransaction {
  std::string normalizedMemo;
  std::string frequency;  // "weekly", "biweekly", "monthly", "quarterly" or "annual"
  int64_t avgAmount = 0;  // cash effect of one occurrence: positive in, negative out
  int64_t occurrences = 0;
  std::string lastDate;
  std::string nextDate;
  double confidence = 0;  // 0.3 to 1, two decimals
  std::string accountName;
  std::string accountType;
};

struct ForecastPoint {
  std::string date;
  int64_t balance = 0;
};

struct ForecastData {
  int64_t currentBalance = 0;
  std::vector<ForecastPoint> points;  // one per day, today first
  std::vector<RecurringTransaction> recurring;
  int daysOut = 0;
  int64_t projectedLow = 0;  // over the current balance and every point
  int64_t projectedHigh = 0;
  std::optional<int> runwayDays;  // index of the first point below 0
};

nlohmann::ordered_json toJSON(const RecurringTransaction& recurring);
nlohmann::ordered_json toJSON(const ForecastPoint& point);
nlohmann::ordered_json toJSON(const ForecastData& data);
// The recurring transactions as answered on their own and inside the forecast: null when none.
nlohmann::ordered_json toJSON(const std::vector<RecurringTransaction>& recurring);

}  // namespace tallyfox::model
