/*
 * Writes the cash forecast and its recurring transactions as JSON, with the forecast embedding its
 * points, the recurring list and an optional runway.
 */
#include "model/forecast.h"

#include <nlohmann/json.hpp>

#include "model/json_list.h"
#include "model/json_number.h"

namespace tallyfox::model {

nlohmann::ordered_json toJSON(const RecurringTransaction& recurring) {
  return {{"normalized_memo", recurring.normalizedMemo},
          {"frequency", recurring.frequency},
          {"avg_amount", recurring.avgAmount},
          {"occurrences", recurring.occurrences},
          {"last_date", recurring.lastDate},
          {"next_date", recurring.nextDate},
          {"confidence", jsonNumber(recurring.confidence)},
          {"account_name", recurring.accountName},
          {"account_type", recurring.accountType}};
}

nlohmann::ordered_json toJSON(const ForecastPoint& point) {
  return {{"date", point.date}, {"balance", point.balance}};
}

nlohmann::ordered_json toJSON(const std::vector<RecurringTransaction>& recurring) {
  return listOrNull(recurring);
}

nlohmann::ordered_json toJSON(const ForecastData& data) {
  // Points are always an array, [] when there are none, unlike recurring, which is null when
  // empty.
  nlohmann::ordered_json points = nlohmann::ordered_json::array();
  for (const auto& point : data.points) points.push_back(toJSON(point));
  // The test is on presence, not value: a runway of 0 (today's point already below 0) is written
  // as 0, and only no runway at all gives null.
  nlohmann::ordered_json runway = nullptr;
  if (data.runwayDays) runway = *data.runwayDays;
  return {{"current_balance", data.currentBalance}, {"points", std::move(points)},
          {"recurring", toJSON(data.recurring)},    {"days_out", data.daysOut},
          {"projected_low", data.projectedLow},     {"projected_high", data.projectedHigh},
          {"runway_days", std::move(runway)}};
}

}  // namespace tallyfox::model
