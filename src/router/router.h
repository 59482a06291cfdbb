// The router of one open book: the layers, the /api route table and the static client.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "router/http.h"
#include "router/route_table.h"
#include "router/static_client.h"

namespace tallyfox::handler {
class AccountHandler;
class CompanyHandler;
class ReconciliationHandler;
class JournalHandler;
class ForecastHandler;
class ReportHandler;
class ImportHandler;
class RuleHandler;
class CategorizeHandler;
}  // namespace tallyfox::handler

namespace tallyfox::router {

// The handler groups of one book; the router keeps them alive.
struct HandlerGroups {
  std::shared_ptr<const handler::AccountHandler> account;
  std::shared_ptr<const handler::CompanyHandler> company;
  std::shared_ptr<const handler::ReconciliationHandler> reconciliation;
  std::shared_ptr<const handler::JournalHandler> journal;
  std::shared_ptr<const handler::ReportHandler> reports;
  std::shared_ptr<const handler::ForecastHandler> forecast;
  std::shared_ptr<const handler::ImportHandler> imports;
  std::shared_ptr<const handler::RuleHandler> rules;
  std::shared_ptr<const handler::CategorizeHandler> categorize;
};

struct RouterOptions {
  const std::vector<EmbeddedFile>* frontend = nullptr;  // null: no static client
  std::string listenHost;  // the host named in -addr, also allowed in Host headers
};

// Built once per opened book and never changed; any number of threads may serve through it.
class Router {
 public:
  Router(HandlerGroups groups, const RouterOptions& options);

  // `req` gains the path parameters of the route it reaches.
  void serve(Request& req, Response& res) const;

 private:
  void dispatch(Request& req, Response& res) const;

  HandlerGroups groups_;
  std::string listenHost_;
  RouteTable api_;
  std::optional<StaticClient> client_;
};

}  // namespace tallyfox::router
