#include "app/book_stack.h"

#include "handler/account_handler.h"
#include "handler/company_handler.h"
#include "handler/reconciliation_handler.h"
#include "store/reconciliation_store.h"
#include "handler/journal_handler.h"
#include "store/account_store.h"
#include "store/journal_store.h"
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
  auto accounts = std::make_shared<const store::AccountStore>(db);
  auto journal = std::make_shared<const store::JournalStore>(db);

  router::HandlerGroups groups;
  groups.account = std::make_shared<const handler::AccountHandler>(accounts);
  groups.company = std::make_shared<const handler::CompanyHandler>(company);
  groups.reconciliation = std::make_shared<const handler::ReconciliationHandler>(
      std::make_shared<const store::ReconciliationStore>(db));
  groups.journal = std::make_shared<const handler::JournalHandler>(journal);
  groups.reports = std::make_shared<const handler::ReportHandler>(
      std::make_shared<const store::ReportStore>(db));
  groups.forecast = std::make_shared<const handler::ForecastHandler>(
      std::make_shared<const store::ForecastStore>(db));
  stack->router = std::make_unique<router::Router>(std::move(groups), routerOptions);
  return stack;
}

}  // namespace tallyfox::app
