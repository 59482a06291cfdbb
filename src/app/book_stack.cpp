/*
 * Builds the per-book stack: the stores over one database handle, the handler groups that wrap
 * those stores, and a router made from the routes of the groups. Stores used by several handlers
 * are built once and shared: accounts, reports and reconciliations also feed the export handler,
 * and rules feed both imports and categorization. The stack's destructor closes the handle, so the
 * book closes only when the last shared_ptr to the stack is released.
 */
#include "app/book_stack.h"

#include "handler/account_handler.h"
#include "handler/categorize_handler.h"
#include "handler/company_handler.h"
#include "handler/export_handler.h"
#include "handler/forecast_handler.h"
#include "handler/import_handler.h"
#include "handler/journal_handler.h"
#include "handler/reconciliation_handler.h"
#include "handler/report_handler.h"
#include "handler/routes.h"
#include "handler/rule_handler.h"
#include "store/account_store.h"
#include "store/categorize_store.h"
#include "store/import_store.h"
#include "store/journal_store.h"
#include "store/reconciliation_store.h"
#include "store/report_store.h"
#include "store/rule_store.h"

namespace tallyfox::app {

// The check lets a stack whose handle was never set be destroyed without touching a database.
BookStack::~BookStack() {
  if (db) db->close();
}

std::shared_ptr<const BookStack> buildBookStack(std::string path, std::shared_ptr<db::Database> db,
                                                handler::CompanyService& company,
                                                const router::RouterOptions& routerOptions) {
  // Filled here as a mutable object and then handed out as a pointer to const, so holders never
  // see it change.
  auto stack = std::make_shared<BookStack>();
  stack->path = std::move(path);
  stack->db = db;
  // Settings and forecast are kept on the stack itself; the other stores are reached only through
  // their handlers.
  stack->settings = std::make_shared<store::SettingsStore>(db);
  stack->forecast = std::make_shared<store::ForecastStore>(db);
  auto accounts = std::make_shared<const store::AccountStore>(db);
  auto journal = std::make_shared<const store::JournalStore>(db);
  auto rules = std::make_shared<const store::RuleStore>(db);
  // Rules from before vendor keys existed get theirs; a failure only delays that to the
  // next opening.
  (void)rules->BackfillVendorKeys();
  // Imports and categorization share this single rules store, the same one whose vendor keys were
  // just backfilled.
  auto imports = std::make_shared<const store::ImportStore>(db, rules);

  auto reports = std::make_shared<const store::ReportStore>(db);
  auto reconciliations = std::make_shared<const store::ReconciliationStore>(db);

  handler::HandlerGroups groups;
  groups.account = std::make_shared<const handler::AccountHandler>(accounts);
  groups.company = std::make_shared<const handler::CompanyHandler>(company);
  groups.reconciliation = std::make_shared<const handler::ReconciliationHandler>(reconciliations);
  groups.journal = std::make_shared<const handler::JournalHandler>(journal);
  groups.reports = std::make_shared<const handler::ReportHandler>(reports);
  groups.exports = std::make_shared<const handler::ExportHandler>(
      handler::YearEndSources{reports, accounts, reconciliations}, company);
  groups.forecast = std::make_shared<const handler::ForecastHandler>(stack->forecast);
  groups.imports = std::make_shared<const handler::ImportHandler>(
      imports, std::make_shared<const store::ImportHistory>(db));
  groups.rules = std::make_shared<const handler::RuleHandler>(rules);
  groups.categorize = std::make_shared<const handler::CategorizeHandler>(
      std::make_shared<const store::CategorizeStore>(db, rules));
  // Built last, once every group is set, because the routes are made from the filled groups.
  stack->router = std::make_unique<router::Router>(handler::apiRoutes(groups), routerOptions);
  return stack;
}

}  // namespace tallyfox::app
