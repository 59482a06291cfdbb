// The /api/forecast endpoints: the cash forecast and the recurring transactions behind it.
#pragma once

#include <memory>

#include "handler/helpers.h"
#include "store/forecast_store.h"

namespace tallyfox::handler {

class ForecastHandler {
 public:
  explicit ForecastHandler(std::shared_ptr<const store::ForecastStore> forecasts)
      : forecasts_(std::move(forecasts)) {}

  // "days" is the horizon: 1 to 365, else 90.
  void Forecast(const Request& req, Response& res) const;
  void Recurring(const Request& req, Response& res) const;

 private:
  std::shared_ptr<const store::ForecastStore> forecasts_;
};

}  // namespace tallyfox::handler
