// The dashboard's calendar window and its month-on-month delta cards.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "model/report.h"

namespace tallyfox::store {

inline constexpr int kDashboardMonths = 12;

// The dashboard's twelve calendar months, the current one last. Entry dates are compared
// with `start` and `end` as text, both ends included.
struct DashboardWindow {
  std::vector<std::string> months;     // YYYY-MM, oldest first
  std::vector<std::string> monthEnds;  // the last calendar day of each month, YYYY-MM-DD
  std::string start;                   // the first day of the oldest month
  std::string end;                     // today
};

// The window whose last month holds `today`; months are stepped back from the first of the
// current month, so none is skipped or repeated whatever day of the month today is.
DashboardWindow dashboardWindow(std::chrono::year_month_day today);

// The current figure against the previous one: the change in percent of the previous
// figure's size, one decimal place (halves away from zero); 0 when the previous figure is 0.
model::DeltaCard computeDelta(int64_t current, int64_t previous);

}  // namespace tallyfox::store
