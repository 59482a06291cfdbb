#include "app/book_stack.h"

#include "handler/company_handler.h"
#include "handler/forecast_handler.h"
#include "handler/report_handler.h"

namespace tallyfox::app {

std::shared_ptr<const BookStack> buildBookStack(std::string path, std::shared_ptr<db::Database> db,
                                                handler::CompanyService& company,
                                                const router::RouterOptions& routerOptions) {
  auto stack = std::make_shared<BookStack>();
  stack->path = std::move(path);
  stack->db = db;
  stack->settings = std::make_shared<store::SettingsStore>(db);

  router::HandlerGroups groups;
  groups.company = std::make_shared<const handler::CompanyHandler>(company);
  groups.reports = std::make_shared<const handler::ReportHandler>(
      std::make_shared<const store::ReportStore>(db));
  groups.forecast = std::make_shared<const handler::ForecastHandler>(
      std::make_shared<const store::ForecastStore>(db));
  stack->router = std::make_unique<router::Router>(std::move(groups), routerOptions);
  return stack;
}

}  // namespace tallyfox::app
