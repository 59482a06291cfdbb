#include "router/router.h"

#include "handler/company_handler.h"
#include "handler/import_handler.h"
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
  api.add("GET", "/company/recent", bind(h, &CompanyHandler::Recent));
}

void addImportRoutes(RouteTable& api, const std::shared_ptr<const handler::ImportHandler>& h) {
  using handler::ImportHandler;
  api.add("POST", "/imports/headers", bind(h, &ImportHandler::Headers));
  api.add("POST", "/imports/preview", bind(h, &ImportHandler::Preview));
}

void addRuleRoutes(RouteTable& api, const std::shared_ptr<const handler::RuleHandler>& h) {
  using handler::RuleHandler;
  api.add("GET", "/rules", bind(h, &RuleHandler::List));
  api.add("GET", "/rules/{id}", bind(h, &RuleHandler::Get));
  api.add("PUT", "/rules/{id}", bind(h, &RuleHandler::Update));
  api.add("DELETE", "/rules/{id}", bind(h, &RuleHandler::Delete));
}

}  // namespace

Router::Router(HandlerGroups groups, const RouterOptions& options)
    : groups_(std::move(groups)), listenHost_(options.listenHost) {
  if (groups_.company) addCompanyRoutes(api_, groups_.company);
  if (groups_.imports) addImportRoutes(api_, groups_.imports);
  if (groups_.rules) addRuleRoutes(api_, groups_.rules);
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
