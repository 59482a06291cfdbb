#include "router/router.h"

#include "router/middleware.h"

namespace tallyfox::router {
namespace {

constexpr std::string_view kApiPrefix = "/api";

}  // namespace

Router::Router(RouteTable api, const RouterOptions& options)
    : listenHost_(options.listenHost), api_(std::move(api)) {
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
