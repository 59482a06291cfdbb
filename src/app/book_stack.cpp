#include "app/book_stack.h"

#include "handler/company_handler.h"
#include "handler/reconciliation_handler.h"
#include "store/reconciliation_store.h"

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
  groups.reconciliation = std::make_shared<const handler::ReconciliationHandler>(
      std::make_shared<const store::ReconciliationStore>(db));
  stack->router = std::make_unique<router::Router>(std::move(groups), routerOptions);
  return stack;
}

}  // namespace tallyfox::app
