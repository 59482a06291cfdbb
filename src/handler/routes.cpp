/*
 * Builds the /api route table. Each add*Routes function registers one handler group's method and
 * path pairs, binding each to a member operation of that group, and apiRoutes calls them over the
 * groups in HandlerGroups. Paths carry {id} or {key} placeholders, and routes that read a JSON
 * body are marked kJson. Every bound route holds its own shared pointer to its group, so the
 * groups live as long as the table. Some path prefixes, such as /journal-lines, are spread over
 * several groups.
 */
#include "handler/routes.h"

#include "handler/account_handler.h"
#include "handler/categorize_handler.h"
#include "handler/company_handler.h"
#include "handler/export_handler.h"
#include "handler/forecast_handler.h"
#include "handler/import_handler.h"
#include "handler/journal_handler.h"
#include "handler/reconciliation_handler.h"
#include "handler/report_handler.h"
#include "handler/rule_handler.h"

namespace tallyfox::handler {
namespace {

using router::RouteTable;

// Marks a route whose body is JSON, so a body declared as anything else is refused unread.
constexpr auto kJson = router::Body::kJson;

// Binds a member operation of a handler group; the route keeps the group alive.
template <class Group>
router::Handler bind(const std::shared_ptr<const Group>& group,
                     void (Group::*operation)(const Request&, Response&) const) {
  // The pointer is dereferenced on each request, not here, so a null group fails only when its
  // route is called; every HandlerGroups member must be set.
  return [group, operation](const Request& req, Response& res) { ((*group).*operation)(req, res); };
}

void addCompanyRoutes(RouteTable& api, const std::shared_ptr<const CompanyHandler>& h) {
  // GET routes read no body and carry no kJson mark.
  api.add("GET", "/company", bind(h, &CompanyHandler::Get));
  api.add("PUT", "/company", bind(h, &CompanyHandler::Update), kJson);
  api.add("POST", "/company/open", bind(h, &CompanyHandler::Open), kJson);
  api.add("GET", "/company/backup", bind(h, &CompanyHandler::Backup));
  api.add("GET", "/company/books", bind(h, &CompanyHandler::ListBooks));
  api.add("GET", "/company/browse", bind(h, &CompanyHandler::Browse));
  api.add("GET", "/company/recent", bind(h, &CompanyHandler::Recent));
  api.add("GET", "/settings/{key}", bind(h, &CompanyHandler::GetSetting));
  api.add("PUT", "/settings/{key}", bind(h, &CompanyHandler::PutSetting), kJson);
}

void addReconciliationRoutes(RouteTable& api,
                             const std::shared_ptr<const ReconciliationHandler>& h) {
  api.add("GET", "/reconciliations", bind(h, &ReconciliationHandler::List));
  api.add("POST", "/reconciliations", bind(h, &ReconciliationHandler::Create), kJson);
  api.add("GET", "/reconciliations/{id}", bind(h, &ReconciliationHandler::Get));
  api.add("PUT", "/reconciliations/{id}", bind(h, &ReconciliationHandler::Update), kJson);
  // This PATCH carries no kJson mark, so its body is not refused by declared type; /journal-lines
  // routes also come from the journal and categorize groups.
  api.add("PATCH", "/journal-lines/{id}/recon", bind(h, &ReconciliationHandler::ToggleLineRecon));
}

void addAccountRoutes(RouteTable& api, const std::shared_ptr<const AccountHandler>& h) {
  api.add("GET", "/accounts", bind(h, &AccountHandler::List));
  api.add("POST", "/accounts", bind(h, &AccountHandler::Create), kJson);
  api.add("GET", "/accounts/{id}", bind(h, &AccountHandler::Get));
  api.add("PUT", "/accounts/{id}", bind(h, &AccountHandler::Update), kJson);
  api.add("GET", "/accounts/{id}/ledger", bind(h, &AccountHandler::Ledger));
  // CSV forms are separate paths, not a format parameter on the JSON routes.
  api.add("GET", "/accounts.csv", bind(h, &AccountHandler::ListCSV));
  api.add("GET", "/accounts/{id}/ledger.csv", bind(h, &AccountHandler::LedgerCSV));
}

void addJournalRoutes(RouteTable& api, const std::shared_ptr<const JournalHandler>& h) {
  api.add("GET", "/journal-entries", bind(h, &JournalHandler::List));
  api.add("POST", "/journal-entries", bind(h, &JournalHandler::Create), kJson);
  api.add("GET", "/journal-entries/{id}", bind(h, &JournalHandler::Get));
  api.add("PUT", "/journal-entries/{id}", bind(h, &JournalHandler::Update), kJson);
  api.add("DELETE", "/journal-entries/{id}", bind(h, &JournalHandler::Delete));
  // Reverse is a POST without kJson, so any body it gets is not refused by type.
  api.add("POST", "/journal-entries/{id}/reverse", bind(h, &JournalHandler::Reverse));
  api.add("PATCH", "/journal-lines/{id}/account", bind(h, &JournalHandler::UpdateLineAccount),
          kJson);
}

void addReportRoutes(RouteTable& api, const std::shared_ptr<const ReportHandler>& h) {
  api.add("GET", "/reports/pnl", bind(h, &ReportHandler::PnL));
  api.add("GET", "/reports/balance-sheet", bind(h, &ReportHandler::BalanceSheet));
  api.add("GET", "/reports/dashboard", bind(h, &ReportHandler::Dashboard));
  api.add("GET", "/reports/trial-balance", bind(h, &ReportHandler::TrialBalance));
  api.add("GET", "/reports/pnl-by-month", bind(h, &ReportHandler::PnLByMonth));
  api.add("GET", "/reports/pnl.csv", bind(h, &ReportHandler::PnLCSV));
  api.add("GET", "/reports/pnl-by-month.csv", bind(h, &ReportHandler::PnLByMonthCSV));
  api.add("GET", "/reports/balance-sheet.csv", bind(h, &ReportHandler::BalanceSheetCSV));
  api.add("GET", "/reports/trial-balance.csv", bind(h, &ReportHandler::TrialBalanceCSV));
  // The only route whose answer streams; it is bound like the rest, the streaming lives in the
  // handler.
  api.add("GET", "/reports/general-ledger.csv", bind(h, &ReportHandler::GeneralLedgerCSV));
}

void addForecastRoutes(RouteTable& api, const std::shared_ptr<const ForecastHandler>& h) {
  api.add("GET", "/forecast", bind(h, &ForecastHandler::Forecast));
  api.add("GET", "/forecast/recurring", bind(h, &ForecastHandler::Recurring));
}

void addImportRoutes(RouteTable& api, const std::shared_ptr<const ImportHandler>& h) {
  // Headers and preview are POSTs without kJson, so their bodies are not held to the JSON-only
  // refusal, unlike commit.
  api.add("POST", "/imports/headers", bind(h, &ImportHandler::Headers));
  api.add("POST", "/imports/preview", bind(h, &ImportHandler::Preview));
  api.add("POST", "/imports/commit", bind(h, &ImportHandler::Commit), kJson);
  api.add("GET", "/imports", bind(h, &ImportHandler::List));
  api.add("DELETE", "/imports/{id}", bind(h, &ImportHandler::Undo));
}

void addRuleRoutes(RouteTable& api, const std::shared_ptr<const RuleHandler>& h) {
  api.add("GET", "/rules", bind(h, &RuleHandler::List));
  api.add("GET", "/rules/{id}", bind(h, &RuleHandler::Get));
  api.add("PUT", "/rules/{id}", bind(h, &RuleHandler::Update), kJson);
  api.add("DELETE", "/rules/{id}", bind(h, &RuleHandler::Delete));
}

void addCategorizeRoutes(RouteTable& api, const std::shared_ptr<const CategorizeHandler>& h) {
  api.add("GET", "/uncategorized", bind(h, &CategorizeHandler::List));
  api.add("GET", "/uncategorized/count", bind(h, &CategorizeHandler::Count));
  api.add("GET", "/uncategorized/suggestions", bind(h, &CategorizeHandler::Suggestions));
  api.add("GET", "/uncategorized/fuzzy-suggestions", bind(h, &CategorizeHandler::FuzzySuggestions));
  // apply-rules is a POST with no kJson mark.
  api.add("POST", "/uncategorized/apply-rules", bind(h, &CategorizeHandler::ApplyRules));
  // GET and POST share this path; method alone tells the two routes apart.
  api.add("GET", "/uncategorized/smart-batch", bind(h, &CategorizeHandler::SmartBatchGroups));
  api.add("POST", "/uncategorized/smart-batch", bind(h, &CategorizeHandler::SmartBatchApprove),
          kJson);
  // A literal path beside /uncategorized/{id}, and both are PATCH, so only the path's last segment
  // tells them apart.
  api.add("PATCH", "/uncategorized/batch", bind(h, &CategorizeHandler::BatchCategorize), kJson);
  api.add("POST", "/uncategorized/{id}/split", bind(h, &CategorizeHandler::Split), kJson);
  api.add("POST", "/uncategorized/{id}/pair", bind(h, &CategorizeHandler::Pair), kJson);
  api.add("PATCH", "/uncategorized/{id}", bind(h, &CategorizeHandler::Categorize), kJson);
  // search and batch-recategorize are literal segments where other /journal-lines routes take an
  // {id}.
  api.add("GET", "/journal-lines/search", bind(h, &CategorizeHandler::SearchLines));
  api.add("PATCH", "/journal-lines/batch-recategorize",
          bind(h, &CategorizeHandler::BatchRecategorize), kJson);
  api.add("PATCH", "/journal-lines/{id}/recategorize", bind(h, &CategorizeHandler::Recategorize),
          kJson);
}

void addExportRoutes(RouteTable& api, const std::shared_ptr<const ExportHandler>& h) {
  api.add("GET", "/export/year-end", bind(h, &ExportHandler::YearEnd));
}

}  // namespace

RouteTable apiRoutes(const HandlerGroups& groups) {
  RouteTable api;
  // Groups are added in this order, so the table's registration order follows these calls.
  addAccountRoutes(api, groups.account);
  addCompanyRoutes(api, groups.company);
  addReconciliationRoutes(api, groups.reconciliation);
  addJournalRoutes(api, groups.journal);
  addReportRoutes(api, groups.reports);
  addForecastRoutes(api, groups.forecast);
  addImportRoutes(api, groups.imports);
  addRuleRoutes(api, groups.rules);
  addCategorizeRoutes(api, groups.categorize);
  // Exports come last and add a single year-end route.
  addExportRoutes(api, groups.exports);
  return api;
}

}  // namespace tallyfox::handler
