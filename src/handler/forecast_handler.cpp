/*
 * Answers the forecast and the recurring list from the shared forecast store as JSON, or a 500
 * carrying the store's error message when the store fails.
 */
#include "handler/forecast_handler.h"

#include <nlohmann/json.hpp>

namespace tallyfox::handler {
namespace {

constexpr int64_t kDefaultDays = 90;
constexpr int64_t kMaxDays = 365;

}  // namespace

void ForecastHandler::Forecast(const Request& req, Response& res) const {
  int64_t days = queryInt(req, "days").value_or(kDefaultDays);
  // Out-of-range values fall back to 90, not to the nearest bound, so 0 and 366 both give 90.
  if (days < 1 || days > kMaxDays) days = kDefaultDays;
  auto data = forecasts_->Forecast(static_cast<int>(days));
  if (!data) return writeError(res, 500, data.error().message);
  writeJSON(res, 200, model::toJSON(*data));
}

void ForecastHandler::Recurring(const Request&, Response& res) const {
  auto recurring = forecasts_->detectRecurring();
  if (!recurring) return writeError(res, 500, recurring.error().message);
  writeJSON(res, 200, model::toJSON(*recurring));
}

}  // namespace tallyfox::handler
