#include "router/router.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "db/busy.h"
#include "router/json_answer.h"
#include "router/middleware.h"
#include "router/route_table.h"
#include "router/static_client.h"
#include "testutil/http.h"

namespace tallyfox::router {
namespace {

using testutil::makeRequest;

Handler answer(std::string text) {
  return [text](const Request& req, Response& res) { res.body = text + ":" + req.param("id"); };
}

TEST(RouteTable, MatchesLiteralsBeforeParametersAndReportsMethods) {
  RouteTable table;
  table.add("PATCH", "/uncategorized/{id}", answer("categorize"));
  table.add("PATCH", "/uncategorized/batch", answer("batch"));
  table.add("GET", "/uncategorized/count", answer("count"));
  table.add("GET", "/accounts/{id}/ledger", answer("ledger"));
  table.add("GET", "/forecast", answer("forecast"));
  table.add("POST", "/forecast", answer("forecast-post"));

  struct Case {
    const char* method;
    const char* path;
    const char* body;   // of the handler reached; empty when none
    const char* allow;  // for 405
  };
  const Case kCases[] = {
      {"PATCH", "/uncategorized/batch", "batch:", ""},
      {"PATCH", "/uncategorized/42", "categorize:42", ""},
      {"GET", "/uncategorized/count", "count:", ""},
      {"GET", "/accounts/7/ledger", "ledger:7", ""},
      {"PUT", "/forecast", "", "GET, POST"},
      {"GET", "/accounts/7", "", ""},
      {"GET", "/nothing", "", ""},
      {"PATCH", "/uncategorized/", "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    auto match = table.match(c.method, c.path);
    if (*c.body != '\0') {
      auto* found = std::get_if<RouteTable::Found>(&match);
      ASSERT_NE(found, nullptr);
      Request req;
      req.params = found->params;
      Response res;
      (*found->handler)(req, res);
      EXPECT_EQ(res.body, c.body);
    } else if (*c.allow != '\0') {
      auto* notAllowed = std::get_if<RouteTable::MethodNotAllowed>(&match);
      ASSERT_NE(notAllowed, nullptr);
      EXPECT_EQ(notAllowed->allow, c.allow);
    } else {
      EXPECT_TRUE(std::holds_alternative<RouteTable::NotFound>(match));
    }
  }
}

TEST(Middleware, RecoversFromAFailingHandlerAndKeepsServing) {
  auto req = makeRequest("GET", "/api/boom");
  Response res;
  serveWithLayers(req, res, "", [](Request&, Response& w) {
    w.body = "half an answer";
    throw std::runtime_error("boom");
  });
  EXPECT_EQ(res.status, 500);
  EXPECT_EQ(res.body, "");

  auto next = makeRequest("GET", "/api/fine");
  Response ok;
  serveWithLayers(next, ok, "", [](Request&, Response& w) { w.body = "fine"; });
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "fine");
}

// However an endpoint words a failure behind another writer, the answer is a busy book.
TEST(Middleware, AnswersAFailureOnABusyBookAsBusy) {
  struct Case {
    const char* name;
    bool busy;
    int status;
    int answered;
  };
  const Case kCases[] = {
      {"busy lookup read as missing", true, 400, 503},
      {"busy write", true, 500, 503},
      {"busy wait that ended well", true, 200, 200},
      {"plain failure", false, 400, 400},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto req = makeRequest("POST", "/api/imports/commit");
    Response res;
    serveWithLayers(req, res, "", [&](Request&, Response& w) {
      if (c.busy) db::noteBusy();
      writeError(w, c.status, "uncategorized account 9000 not found: database is locked");
    });
    EXPECT_EQ(res.status, c.answered);
    EXPECT_EQ(res.header("Retry-After"), c.answered == 503 ? "1" : "");
    if (c.answered == 503) {
      EXPECT_EQ(res.body, "{\"error\":\"the book is busy; try again\"}\n");
    }
  }
}

TEST(Middleware, CrossOriginRules) {
  struct Case {
    const char* name;
    const char* method;
    const char* origin;
    const char* requestMethod;  // preflight when set
    bool reachesHandler;
    const char* allowOrigin;
  };
  const Case kCases[] = {
      {"local preflight", "OPTIONS", "http://localhost:5173", "PATCH", false,
       "http://localhost:5173"},
      {"foreign preflight", "OPTIONS", "http://evil.example", "PATCH", false, ""},
      {"local preflight, https", "OPTIONS", "https://localhost:5173", "PATCH", false, ""},
      {"preflight of an unknown method", "OPTIONS", "http://localhost:5173", "TRACE", false, ""},
      {"local request", "GET", "http://localhost:8080", "", true, "http://localhost:8080"},
      {"foreign request", "GET", "http://127.0.0.1:8080", "", true, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto req = makeRequest(c.method, "/api/uncategorized/5");
    req.headers.emplace_back("Origin", c.origin);
    if (*c.requestMethod != '\0') {
      req.headers.emplace_back("Access-Control-Request-Method", c.requestMethod);
      req.headers.emplace_back("Access-Control-Request-Headers", "content-type");
    }
    Response res;
    bool reached = false;
    serveWithLayers(req, res, "", [&](Request&, Response&) { reached = true; });
    EXPECT_EQ(reached, c.reachesHandler);
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.header("Access-Control-Allow-Origin"), c.allowOrigin);
    EXPECT_EQ(res.header("Access-Control-Allow-Credentials"), *c.allowOrigin ? "true" : "");
    if (!c.reachesHandler && *c.allowOrigin) {
      EXPECT_EQ(res.header("Access-Control-Allow-Methods"), c.requestMethod);
    }
  }
}

TEST(Middleware, RefusesForeignHostNames) {
  struct Case {
    const char* host;
    const char* listenHost;
    bool allowed;
  };
  const Case kCases[] = {
      {"localhost:3000", "", true},         {"LOCALHOST", "", true},
      {"127.0.0.1:3000", "", true},         {"[::1]:3000", "", true},
      {"192.168.1.20:3000", "", true},      {"books.example:3000", "books.example", true},
      {"attacker.example:3000", "", false}, {"localhost.attacker.example", "", false},
      {"books.example", "", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.host);
    auto req = makeRequest("GET", "/api/company");
    req.headers = {{"Host", c.host}};
    Response res;
    bool reached = false;
    serveWithLayers(req, res, c.listenHost, [&](Request&, Response&) { reached = true; });
    EXPECT_EQ(reached, c.allowed);
    if (!c.allowed) {
      EXPECT_EQ(res.status, 403);
      EXPECT_EQ(res.header("Content-Type"), "application/json");
      EXPECT_EQ(res.body, std::string(R"({"error":"host not allowed: )") + c.host + "\"}\n");
    }
  }
}

const std::vector<EmbeddedFile> kClientFiles = {
    {"assets/app.js", "console.log(1)"},
    {"favicon.svg", "<svg/>"},
    {"index.html", "<!doctype html><title>Tallyfox</title>"},
};

TEST(StaticClient, ServesFilesFallsBackToTheStartPageAndRedirects) {
  StaticClient client(kClientFiles);
  struct Case {
    const char* target;
    int status;
    const char* location;
    const char* contentType;
    const char* bodyStart;
  };
  const Case kCases[] = {
      {"/", 200, "", "text/html; charset=utf-8", "<!doctype html>"},
      {"/journal-entries/new", 200, "", "text/html; charset=utf-8", "<!doctype html>"},
      {"/accounts/12/ledger?from=2024-01-01", 200, "", "text/html; charset=utf-8", "<!doctype"},
      {"/assets/app.js", 200, "", "text/javascript; charset=utf-8", "console.log"},
      {"/favicon.svg", 200, "", "image/svg+xml", "<svg/>"},
      {"/index.html", 301, "/", "", ""},
      {"/assets", 301, "/assets/", "", ""},
      {"/assets?x=1", 301, "/assets/?x=1", "", ""},
      {"/assets/", 200, "", "text/html; charset=utf-8", "<pre>\n<a href=\"app.js\">app.js</a>"},
      {"/../etc/passwd", 200, "", "text/html; charset=utf-8", "<!doctype html>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    auto req = makeRequest("GET", c.target);
    Response res;
    client.serve(req, res);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.header("Location"), c.location);
    EXPECT_EQ(res.header("Content-Type"), c.contentType);
    EXPECT_EQ(res.body.rfind(c.bodyStart, 0), 0u) << res.body;
  }
}

TEST(Router, HandsApiPathsToItsTableWithoutThePrefix) {
  RouteTable api;
  api.add("GET", "/accounts/{id}", answer("account"));
  Router router(std::move(api), RouterOptions{&kClientFiles, ""});

  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* body;   // the answer; not compared for 405
    const char* allow;  // for 405
  };
  const Case kCases[] = {
      {"GET", "/api/accounts/7", 200, "account:7", ""},
      {"PUT", "/api/accounts/7", 405, "", "GET"},
      {"GET", "/accounts/7", 200, "<!doctype html><title>Tallyfox</title>", ""},
      {"GET", "/api", 404, "404 page not found\n", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    auto req = makeRequest(c.method, c.target);
    Response res;
    router.serve(req, res);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.header("Allow"), c.allow);
    if (c.status != 405) {
      EXPECT_EQ(res.body, c.body);
    }
  }
}

TEST(Router, AnswersUnknownApiPathsAndMethodsWithoutTheClient) {
  Router router(RouteTable{}, RouterOptions{&kClientFiles, ""});
  auto unknown = makeRequest("GET", "/api/nothing");
  Response notFound;
  router.serve(unknown, notFound);
  EXPECT_EQ(notFound.status, 404);
  EXPECT_EQ(notFound.header("Content-Type"), "text/plain; charset=utf-8");

  auto page = makeRequest("GET", "/reports/pnl");
  Response index;
  router.serve(page, index);
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.body, "<!doctype html><title>Tallyfox</title>");

  Router bare(RouteTable{}, RouterOptions{});
  auto noClient = makeRequest("GET", "/");
  Response absent;
  bare.serve(noClient, absent);
  EXPECT_EQ(absent.status, 404);
}

}  // namespace
}  // namespace tallyfox::router
