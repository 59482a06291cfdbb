// The router of one open book: the layers, the /api routes and the static client.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "router/http.h"
#include "router/route_table.h"
#include "router/static_client.h"

namespace tallyfox::router {

struct RouterOptions {
  const std::vector<EmbeddedFile>* frontend = nullptr;  // null: no static client
  std::string listenHost;  // the host named in -addr, also allowed in Host headers
};

// Built once per opened book and never changed; any number of threads may serve through it.
class Router {
 public:
  // `api` holds the routes under /api, written without that prefix.
  Router(RouteTable api, const RouterOptions& options);

  // `req` gains the path parameters of the route it reaches.
  void serve(Request& req, Response& res) const;

 private:
  void dispatch(Request& req, Response& res) const;

  std::string listenHost_;
  RouteTable api_;
  std::optional<StaticClient> client_;
};

}  // namespace tallyfox::router
