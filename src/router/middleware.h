// The layers in front of every route: request log, recovery, host check, cross-origin rules.
#pragma once

#include <functional>
#include <string>

#include "router/http.h"

namespace tallyfox::router {

// Runs `inner` behind the layers, outermost first: one request-log line on stdout; any
// exception escaping `inner` logged to stderr and answered 500 with an empty body; requests
// for a host other than localhost, an IP literal or `listenHost` refused with 403 (so a web
// page cannot reach the books through DNS rebinding); writes sent by a page of another site
// refused with 403; then the cross-origin rules, which answer preflights themselves. Every
// answer forbids framing and type sniffing. A HEAD answer keeps the headers of its GET, with
// the body's length in Content-Length and the body dropped.
using InnerHandler = std::function<void(Request&, Response&)>;
void serveWithLayers(Request& req, Response& res, const std::string& listenHost,
                     const InnerHandler& inner);

// True when the Host header names this machine or the host the server was told to listen on.
bool hostAllowed(std::string_view hostHeader, std::string_view listenHost);

// Adds the cross-origin headers; true when the request was a preflight, now answered.
bool applyCors(const Request& req, Response& res);

// One request-log line, without the date prefix.
std::string requestLogLine(const Request& req, const Response& res, double elapsedMs);

}  // namespace tallyfox::router
