// Method and path routing with {param} segments; a literal segment beats a parameter.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "router/http.h"

namespace tallyfox::router {

// What a route reads from the request's body; a JSON body must say so in its Content-Type.
enum class Body { kOther, kJson };

// Built once, then read by any number of threads.
class RouteTable {
 public:
  // `pattern` is a path such as "/accounts/{id}/ledger"; a final "*" segment matches the rest.
  void add(std::string_view method, std::string_view pattern, Handler handler,
           Body body = Body::kOther);

  struct Found {
    const Handler* handler;
    Body body;
    std::unordered_map<std::string, std::string> params;
  };
  struct NotFound {};
  struct MethodNotAllowed {
    std::string allow;  // the path's methods, comma separated
  };
  using Match = std::variant<Found, NotFound, MethodNotAllowed>;

  Match match(std::string_view method, std::string_view path) const;

 private:
  struct Node {
    std::map<std::string, std::unique_ptr<Node>, std::less<>> literals;
    std::unique_ptr<Node> param;
    std::string paramName;
    std::unique_ptr<Node> rest;  // "*"
    struct Route {
      Handler handler;
      Body body;
    };
    std::map<std::string, Route, std::less<>> handlers;  // by method
  };

  const Node* find(const Node& node, const std::vector<std::string_view>& segments, size_t at,
                   std::unordered_map<std::string, std::string>& params) const;

  Node root_;
};

}  // namespace tallyfox::router
