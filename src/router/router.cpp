/*
 * Sends each request through the middleware layers to dispatch, which chooses among the /api route
 * table, the static client and a plain 404. An API match has its path parameters moved into the
 * request, and its body type and size are checked before the handler runs. HEAD is routed as GET,
 * and non-GET methods outside /api are refused before the client sees them.
 */
#include "router/router.h"

#include <strings.h>

#include "router/body_limit.h"
#include "router/json_answer.h"
#include "router/middleware.h"

namespace tallyfox::router {
namespace {

constexpr std::string_view kApiPrefix = "/api";
constexpr std::string_view kJsonType = "application/json";

// A Content-Type other than JSON, parameters aside; a request without one is read as JSON.
bool declaresOtherThanJson(const Request& req) {
  if (!req.hasHeader("Content-Type")) return false;
  std::string declared = req.header("Content-Type");
  // Only the media type before any ';' is compared, with spaces and tabs trimmed, so
  // "Application/JSON; charset=utf-8" counts as JSON.
  std::string_view type = std::string_view(declared).substr(0, declared.find(';'));
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  return type.size() != kJsonType.size() ||
         strncasecmp(type.data(), kJsonType.data(), kJsonType.size()) != 0;
}

// Checks the body's type and size, then reads it; false when the request was answered instead.
bool acceptBody(Request& req, Response& res, Body body) {
  if (body == Body::kJson && declaresOtherThanJson(req)) {
    writeError(res, 415, "content type must be application/json");
    return false;
  }
  // The limit depends on method and path. The type check comes first, so a refused type never has
  // its body read.
  size_t limit = bodyLimit(req.method, req.path);
  switch (req.readBody(limit)) {
    case BodyRead::kRead:
      return true;
    case BodyRead::kTooLarge:
      writeError(res, 413, bodyTooLargeMessage(limit));
      return false;
    case BodyRead::kFailed:
      break;
  }
  // A failed read is answered 400 with an empty body.
  res.status = 400;
  return false;
}

}  // namespace

Router::Router(RouteTable api, const RouterOptions& options)
    : listenHost_(options.listenHost), api_(std::move(api)) {
  // Without frontend files, client_ stays empty and every non-API path falls through to the 404.
  if (options.frontend != nullptr) client_.emplace(*options.frontend);
}

void Router::serve(Request& req, Response& res) const {
  // dispatch runs inside the layers, so a request refused by the host, cross-site or preflight
  // checks never reaches the route table.
  serveWithLayers(req, res, listenHost_, [this](Request& r, Response& w) { dispatch(r, w); });
}

void Router::dispatch(Request& req, Response& res) const {
  // HEAD is answered as GET would be; the layers then drop the body.
  const std::string_view method = req.method == "HEAD" ? "GET" : std::string_view(req.method);
  // Only exactly "/api" or a path under "/api/" counts, so "/apix" goes to the client.
  bool underApi = req.path == kApiPrefix || req.path.starts_with("/api/");
  if (underApi) {
    // The prefix is cut so that patterns are written without it: "/api/accounts/7" is looked up as
    // "/accounts/7", and bare "/api" as "".
    auto match = api_.match(method, std::string_view(req.path).substr(kApiPrefix.size()));
    if (auto* found = std::get_if<RouteTable::Found>(&match)) {
      // Moved, because `match` is local and is not read again.
      req.params = std::move(found->params);
      if (!acceptBody(req, res, found->body)) return;
      return (*found->handler)(req, res);
    }
    if (auto* notAllowed = std::get_if<RouteTable::MethodNotAllowed>(&match)) {
      res.status = 405;
      res.setHeader("Allow", notAllowed->allow);
      return;
    }
  } else if (client_) {
    // Only GET, including HEAD rewritten to GET, reaches the client.
    if (method == "GET") return client_->serve(req, res);
    res.status = 405;
    res.setHeader("Allow", "GET, HEAD");
    return;
  }
  res.status = 404;
  res.setHeader("Content-Type", "text/plain; charset=utf-8");
  res.body = "404 page not found\n";
}

}  // namespace tallyfox::router
