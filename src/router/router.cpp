#include "router/router.h"

#include "handler/account_handler.h"
#include "handler/categorize_handler.h"
#include "handler/company_handler.h"
#include "handler/forecast_handler.h"
#include "handler/import_handler.h"
#include "handler/journal_handler.h"
#include "handler/reconciliation_handler.h"
#include "handler/report_handler.h"
#include "handler/rule_handler.h"
#include "router/middleware.h"

namespace tallyfox::router {
namespace {

constexpr std::string_view kApiPrefix = "/api";

// Binds a member operation of a handler group held by the router.
template <class Group>
Handler bind(const std::shared_ptr<const Group>& group,
             void (Group::*operation)(const Request&, Response&) const) {
  return [group, operation](const Request& req, Response& res) { ((*group).*operation)(req, res); };
}

void addCompanyRoutes(RouteTable& api, const std::shared_ptr<const handler::CompanyHandler>& h) {
  using handler::CompanyHandler;
  api.add("GET", "/company", bind(h, &CompanyHandler::Get));
  api.add("PUT", "/company", bind(h, &CompanyHandler::Update));
  api.add("POST", "/company/open", bind(h, &CompanyHandler::Open));
  api.add("GET", "/company/backup", bind(h, &CompanyHandler::Backup));
  api.add("GET", "/company/books", bind(h, &CompanyHandler::ListBooks));
  api.add("GET", "/company/browse", bind(h, &CompanyHandler::Browse));
  api.add("GET", "/company/recent", bind(h, &CompanyHandler::Recent));
}

void addReconciliationRoutes(RouteTable& api,
                             const std::shared_ptr<const handler::ReconciliationHandler>& h) {
  using handler::ReconciliationHandler;
  api.add("POST", "/reconciliations", bind(h, &ReconciliationHandler::Create));
  api.add("GET", "/reconciliations/{id}", bind(h, &ReconciliationHandler::Get));
  api.add("PUT", "/reconciliations/{id}", bind(h, &ReconciliationHandler::Update));
  api.add("PATCH", "/journal-lines/{id}/recon", bind(h, &ReconciliationHandler::ToggleLineRecon));
}

void addAccountRoutes(RouteTable& api, const std::shared_ptr<const handler::AccountHandler>& h) {
  using handler::AccountHandler;
  api.add("GET", "/accounts", bind(h, &AccountHandler::List));
  api.add("POST", "/accounts", bind(h, &AccountHandler::Create));
  api.add("GET", "/accounts/{id}", bind(h, &AccountHandler::Get));
  api.add("PUT", "/accounts/{id}", bind(h, &AccountHandler::Update));
  api.add("GET", "/accounts/{id}/ledger", bind(h, &AccountHandler::Ledger));
}

void addJournalRoutes(RouteTable& api, const std::shared_ptr<const handler::JournalHandler>& h) {
  using handler::JournalHandler;
  api.add("GET", "/journal-entries", bind(h, &JournalHandler::List));
  api.add("POST", "/journal-entries", bind(h, &JournalHandler::Create));
  api.add("GET", "/journal-entries/{id}", bind(h, &JournalHandler::Get));
  api.add("PUT", "/journal-entries/{id}", bind(h, &JournalHandler::Update));
  api.add("DELETE", "/journal-entries/{id}", bind(h, &JournalHandler::Delete));
  api.add("POST", "/journal-entries/{id}/reverse", bind(h, &JournalHandler::Reverse));
  api.add("PATCH", "/journal-lines/{id}/account", bind(h, &JournalHandler::UpdateLineAccount));
}

void addReportRoutes(RouteTable& api, const std::shared_ptr<const handler::ReportHandler>& h) {
  using handler::ReportHandler;
  api.add("GET", "/reports/pnl", bind(h, &ReportHandler::PnL));
  api.add("GET", "/reports/balance-sheet", bind(h, &ReportHandler::BalanceSheet));
  api.add("GET", "/reports/dashboard", bind(h, &ReportHandler::Dashboard));
}

void addForecastRoutes(RouteTable& api, const std::shared_ptr<const handler::ForecastHandler>& h) {
  using handler::ForecastHandler;
  api.add("GET", "/forecast", bind(h, &ForecastHandler::Forecast));
  api.add("GET", "/forecast/recurring", bind(h, &ForecastHandler::Recurring));
}

void addImportRoutes(RouteTable& api, const std::shared_ptr<const handler::ImportHandler>& h) {
  using handler::ImportHandler;
  api.add("POST", "/imports/headers", bind(h, &ImportHandler::Headers));
  api.add("POST", "/imports/preview", bind(h, &ImportHandler::Preview));
  api.add("POST", "/imports/commit", bind(h, &ImportHandler::Commit));
}

void addRuleRoutes(RouteTable& api, const std::shared_ptr<const handler::RuleHandler>& h) {
  using handler::RuleHandler;
  api.add("GET", "/rules", bind(h, &RuleHandler::List));
  api.add("GET", "/rules/{id}", bind(h, &RuleHandler::Get));
  api.add("PUT", "/rules/{id}", bind(h, &RuleHandler::Update));
  api.add("DELETE", "/rules/{id}", bind(h, &RuleHandler::Delete));
}

void addCategorizeRoutes(RouteTable& api,
                         const std::shared_ptr<const handler::CategorizeHandler>& h) {
  using handler::CategorizeHandler;
  api.add("GET", "/uncategorized", bind(h, &CategorizeHandler::List));
  api.add("GET", "/uncategorized/count", bind(h, &CategorizeHandler::Count));
  api.add("GET", "/uncategorized/suggestions", bind(h, &CategorizeHandler::Suggestions));
  api.add("GET", "/uncategorized/fuzzy-suggestions", bind(h, &CategorizeHandler::FuzzySuggestions));
  api.add("POST", "/uncategorized/apply-rules", bind(h, &CategorizeHandler::ApplyRules));
  api.add("GET", "/uncategorized/smart-batch", bind(h, &CategorizeHandler::SmartBatchGroups));
  api.add("POST", "/uncategorized/smart-batch", bind(h, &CategorizeHandler::SmartBatchApprove));
  api.add("PATCH", "/uncategorized/batch", bind(h, &CategorizeHandler::BatchCategorize));
  api.add("POST", "/uncategorized/{id}/split", bind(h, &CategorizeHandler::Split));
  api.add("PATCH", "/uncategorized/{id}", bind(h, &CategorizeHandler::Categorize));
  api.add("GET", "/journal-lines/search", bind(h, &CategorizeHandler::SearchLines));
  api.add("PATCH", "/journal-lines/batch-recategorize",
          bind(h, &CategorizeHandler::BatchRecategorize));
  api.add("PATCH", "/journal-lines/{id}/recategorize", bind(h, &CategorizeHandler::Recategorize));
}

}  // namespace

Router::Router(HandlerGroups groups, const RouterOptions& options)
    : groups_(std::move(groups)), listenHost_(options.listenHost) {
  if (groups_.account) addAccountRoutes(api_, groups_.account);
  if (groups_.company) addCompanyRoutes(api_, groups_.company);
  if (groups_.reconciliation) addReconciliationRoutes(api_, groups_.reconciliation);
  if (groups_.journal) addJournalRoutes(api_, groups_.journal);
  if (groups_.reports) addReportRoutes(api_, groups_.reports);
  if (groups_.forecast) addForecastRoutes(api_, groups_.forecast);
  if (groups_.imports) addImportRoutes(api_, groups_.imports);
  if (groups_.rules) addRuleRoutes(api_, groups_.rules);
  if (groups_.categorize) addCategorizeRoutes(api_, groups_.categorize);
  if (options.frontend != nullptr) client_.emplace(*options.frontend);
}

void Router::serve(Request& req, Response& res) const {
  serveWithLayers(req, res, listenHost_, [this](Request& r, Response& w) { dispatch(r, w); });
}

void Router::dispatch(Request& req, Response& res) const {
  bool underApi = req.path == kApiPrefix || req.path.starts_with("/api/");
  if (underApi) {
    auto match = api_.match(req.method, std::string_view(req.path).substr(kApiPrefix.size()));
    if (auto* found = std::get_if<RouteTable::Found>(&match)) {
      req.params = std::move(found->params);
      return (*found->handler)(req, res);
    }
    if (auto* notAllowed = std::get_if<RouteTable::MethodNotAllowed>(&match)) {
      res.status = 405;
      res.setHeader("Allow", notAllowed->allow);
      return;
    }
  } else if (client_) {
    if (req.method == "GET") return client_->serve(req, res);
    res.status = 405;
    res.setHeader("Allow", "GET");
    return;
  }
  res.status = 404;
  res.setHeader("Content-Type", "text/plain; charset=utf-8");
  res.body = "404 page not found\n";
}

}  // namespace tallyfox::router
