#include "router/route_table.h"

namespace tallyfox::router {
namespace {

// A leading slash is dropped and every other slash splits, so empty segments are kept: "/a/" gives
// ["a", ""], and both "" and "/" give [""].
std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> segments;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (true) {
    size_t slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

}  // namespace

void RouteTable::add(std::string_view method, std::string_view pattern, Handler handler,
                     Body body) {
  Node* node = &root_;
  for (auto segment : splitPath(pattern)) {
    if (segment == "*") {
      if (!node->rest) node->rest = std::make_unique<Node>();
      node = node->rest.get();
      // Any segment after "*" in the pattern is ignored.
      break;
    }
    // A size above 2 rules out "{}", which becomes a literal. Every parameter at one node shares
    // one child, and the name added last wins: "/x/{id}" followed by "/x/{key}" reach the same
    // node, which is then named key.
    if (segment.size() > 2 && segment.front() == '{' && segment.back() == '}') {
      if (!node->param) node->param = std::make_unique<Node>();
      node->paramName = segment.substr(1, segment.size() - 2);
      node = node->param.get();
      continue;
    }
    auto& child = node->literals[std::string(segment)];
    if (!child) child = std::make_unique<Node>();
    node = child.get();
  }
  // A second add for the same method at the same node replaces the first route.
  node->handlers[std::string(method)] = {std::move(handler), body};
}

// Depth first, literals before the parameter, so "/uncategorized/count" never reads as an id.
const RouteTable::Node* RouteTable::find(
    const Node& node, const std::vector<std::string_view>& segments, size_t at,
    std::unordered_map<std::string, std::string>& params) const {
  // A node with no handlers is only an inner step, so a path ending there does not match.
  if (at == segments.size()) {
    if (!node.handlers.empty()) return &node;
    return nullptr;
  }
  auto segment = segments[at];
  if (auto literal = node.literals.find(segment); literal != node.literals.end()) {
    if (const Node* found = find(*literal->second, segments, at + 1, params)) return found;
  }
  // An empty segment never fills a parameter, so "/uncategorized/" yields no id.
  if (node.param && !segment.empty()) {
    if (const Node* found = find(*node.param, segments, at + 1, params)) {
      // Parameters are recorded on the way back out, so a failed branch leaves nothing behind; if
      // a name repeats, emplace keeps the deeper value already stored.
      params.emplace(node.paramName, std::string(segment));
      return found;
    }
  }
  if (node.rest && !node.rest->handlers.empty()) return node.rest.get();
  return nullptr;
}

// Builds a tree of path segments. Each node holds literal children, one parameter child, one rest
// child for a trailing "*", and handlers keyed by method. add walks or grows the tree for a
// pattern, and match walks it for a request path, trying literals, then the parameter, then the
// rest. A node reached without a handler for the method yields MethodNotAllowed.
RouteTable::Match RouteTable::match(std::string_view method, std::string_view path) const {
  std::unordered_map<std::string, std::string> params;
  const Node* node = find(root_, splitPath(path), 0, params);
  if (node == nullptr) return NotFound{};
  auto handler = node->handlers.find(method);
  if (handler == node->handlers.end()) {
    std::string allow;
    // std::map keeps method names sorted, so the list has a fixed order, such as "GET, POST".
    for (const auto& [name, h] : node->handlers) allow += (allow.empty() ? "" : ", ") + name;
    return MethodNotAllowed{std::move(allow)};
  }
  // The handler pointer points into this table and stays valid while the table lives unchanged.
  return Found{&handler->second.handler, handler->second.body, std::move(params)};
}

}  // namespace tallyfox::router
