#include "router/middleware.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <strings.h>

#include <chrono>
#include <exception>

#include "db/busy.h"
#include "router/json_answer.h"
#include "util/log.h"

namespace tallyfox::router {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kAllowedMethods[] = {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};
constexpr std::string_view kLocalOriginPrefix = "http://localhost:";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Any port on the local host, plain HTTP only.
bool originAllowed(std::string_view origin) {
  if (!origin.starts_with(kLocalOriginPrefix)) return false;
  auto port = origin.substr(kLocalOriginPrefix.size());
  return !port.empty() && port.find_first_not_of("0123456789") == std::string_view::npos;
}

bool methodAllowed(std::string_view method) {
  for (auto allowed : kAllowedMethods) {
    if (equalsIgnoringCase(method, allowed)) return true;
  }
  return false;
}

// The requested headers must all be ones the client may send: Content-Type (and Origin).
bool headersAllowed(std::string_view requested) {
  while (!requested.empty()) {
    size_t comma = requested.find(',');
    auto name = requested.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.empty() && !equalsIgnoringCase(name, "Content-Type") &&
        !equalsIgnoringCase(name, "Origin"))
      return false;
    if (comma == std::string_view::npos) break;
    requested.remove_prefix(comma + 1);
  }
  return true;
}

// Reads and preflights only; everything else may change the books.
bool mayWrite(std::string_view method) {
  return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

// A write that a page on another site sent through the user's browser. Browsers send Origin
// with every cross-site write (as "null" from sandboxed pages and files) and Sec-Fetch-Site
// where they know it; scripts send neither, and the client's own pages name this very host.
bool crossSiteWrite(const Request& req) {
  if (!mayWrite(req.method)) return false;
  if (req.hasHeader("Origin")) {
    std::string origin = req.header("Origin");
    return !originAllowed(origin) && !equalsIgnoringCase(origin, "http://" + req.header("Host"));
  }
  return equalsIgnoringCase(req.header("Sec-Fetch-Site"), "cross-site");
}

// The client is never framed, and no answer is read as another type than it says.
void addSafetyHeaders(Response& res) {
  res.setHeader("X-Frame-Options", "DENY");
  res.setHeader("Content-Security-Policy", "frame-ancestors 'none'");
  res.setHeader("X-Content-Type-Options", "nosniff");
}

// A failure caused by another writer holding the book through the whole busy wait, whatever
// the endpoint made of it (a lookup that failed reads as "not found"), is worth a retry.
void answerBusy(Response& res) {
  writeError(res, 503, "the book is busy; try again");
  res.setHeader("Retry-After", "1");
}

bool isIPLiteral(std::string_view host) {
  std::string text(host);
  unsigned char buf[16];
  return inet_pton(AF_INET, text.c_str(), buf) == 1 || inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

// "host:port", "[v6]:port" or a bare host, without the port.
std::string_view stripPort(std::string_view hostPort) {
  if (hostPort.starts_with('[')) {
    size_t close = hostPort.find(']');
    return close == std::string_view::npos ? hostPort : hostPort.substr(1, close - 1);
  }
  size_t colon = hostPort.find(':');
  if (colon != std::string_view::npos && hostPort.find(':', colon + 1) == std::string_view::npos)
    return hostPort.substr(0, colon);
  return hostPort;
}

void recovered(Request& req, Response& res, const InnerHandler& inner) {
  auto answer500 = [&](std::string_view what) {
    util::log(fmt::format("panic serving {} {}: {}", req.method, req.target, what));
    res = Response{};
    res.status = 500;
  };
  try {
    inner(req, res);
  } catch (const std::exception& e) {
    answer500(e.what());
  } catch (...) {
    answer500("unknown exception");
  }
}

double millisecondsSince(Clock::time_point started) {
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// A streamed answer is logged when its stream has run, with the bytes it really sent.
void logAfterStream(const Request& req, Response& res, Clock::time_point started) {
  Request shown;  // what the log line shows of the request, without its body
  shown.method = req.method;
  shown.target = req.target;
  shown.protocol = req.protocol;
  shown.remoteAddr = req.remoteAddr;
  shown.headers = {{"Host", req.header("Host")}};
  Response sent;
  sent.status = res.status;
  res.stream = [inner = std::move(res.stream), shown = std::move(shown), sent,
                started](const ByteSink& sink) mutable {
    bool complete = inner([&](const char* data, size_t size) {
      sent.bytesWritten += static_cast<int64_t>(size);
      return sink(data, size);
    });
    util::logOut(requestLogLine(shown, sent, millisecondsSince(started)));
    return complete;
  };
}

// A HEAD answer is its GET's without the body: a held body gives its length unless the answer
// states one already, a stream is left for the server to announce as chunked and never run.
void answerHead(const Request& req, Response& res, Clock::time_point started) {
  if (!res.stream && res.header("Content-Length").empty()) {
    res.setHeader("Content-Length", std::to_string(res.body.size()));
    res.body.clear();
  }
  res.bytesWritten = 0;
  util::logOut(requestLogLine(req, res, millisecondsSince(started)));
}

}  // namespace

bool hostAllowed(std::string_view hostHeader, std::string_view listenHost) {
  if (hostHeader.empty()) return true;  // HTTP/1.0 clients; browsers always send a host
  auto host = stripPort(hostHeader);
  return equalsIgnoringCase(host, "localhost") || isIPLiteral(host) ||
         (!listenHost.empty() && equalsIgnoringCase(host, listenHost));
}

bool applyCors(const Request& req, Response& res) {
  std::string origin = req.header("Origin");
  std::string requestedMethod = req.header("Access-Control-Request-Method");
  if (req.method == "OPTIONS" && !origin.empty() && !requestedMethod.empty()) {
    res.setHeader("Vary", "Origin, Access-Control-Request-Method, Access-Control-Request-Headers");
    res.status = 200;
    std::string requestedHeaders = req.header("Access-Control-Request-Headers");
    if (originAllowed(origin) && methodAllowed(requestedMethod) &&
        headersAllowed(requestedHeaders)) {
      res.setHeader("Access-Control-Allow-Origin", origin);
      res.setHeader("Access-Control-Allow-Methods", requestedMethod);
      if (!requestedHeaders.empty())
        res.setHeader("Access-Control-Allow-Headers", requestedHeaders);
      res.setHeader("Access-Control-Allow-Credentials", "true");
    }
    return true;
  }
  res.setHeader("Vary", "Origin");
  if (originAllowed(origin)) {
    res.setHeader("Access-Control-Allow-Origin", origin);
    res.setHeader("Access-Control-Allow-Credentials", "true");
  }
  return false;
}

std::string requestLogLine(const Request& req, const Response& res, double elapsedMs) {
  return fmt::format("\"{} http://{}{} {}\" from {} - {:03} {}B in {:.3f}ms", req.method,
                     req.header("Host"), req.target, req.protocol, req.remoteAddr, res.status,
                     res.bytesWritten, elapsedMs);
}

void serveWithLayers(Request& req, Response& res, const std::string& listenHost,
                     const InnerHandler& inner) {
  auto started = Clock::now();
  recovered(req, res, [&](Request& r, Response& w) {
    if (!hostAllowed(r.header("Host"), listenHost)) {
      return writeError(w, 403, "host not allowed: " + r.header("Host"));
    }
    if (crossSiteWrite(r)) return writeError(w, 403, "cross-site request refused");
    if (applyCors(r, w)) return;
    (void)db::takeBusyNote();
    inner(r, w);
    if (db::takeBusyNote() && w.status >= 400 && !w.stream) answerBusy(w);
  });
  addSafetyHeaders(res);
  if (req.method == "HEAD") return answerHead(req, res, started);
  if (res.stream) return logAfterStream(req, res, started);
  res.bytesWritten = static_cast<int64_t>(res.body.size());
  util::logOut(requestLogLine(req, res, millisecondsSince(started)));
}

}  // namespace tallyfox::router
