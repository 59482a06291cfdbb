/*
 * Tests the route table, the middleware layers, the static client and the router. Each test builds
 * requests with makeRequest, serves them in process, and checks status, headers and bodies against
 * a table of cases.
 */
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

// Each handler answers its name, a colon and the id parameter, so the body shows which route ran
// and what it captured: "ledger:7", or "batch:" when there is no id.
Handler answer(std::string text) {
  return [text](const Request& req, Response& res) { res.body = text + ":" + req.param("id"); };
}

// The answer of `server` (a StaticClient or a Router) to a request with no headers.
template <typename Server>
Response served(Server& server, const char* method, const char* target) {
  auto req = makeRequest(method, target);
  Response res;
  server.serve(req, res);
  return res;
}

TEST(RouteTable, MatchesLiteralsBeforeParametersAndReportsMethods) {
  RouteTable table;
  // The {id} route is added before the literal "batch" at the same node. The literal still wins,
  // because find tries literals first whatever order the adds came in.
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
  // PUT /forecast reaches a node holding GET and POST, giving 405 with the sorted list. GET
  // /accounts/7 stops at an inner node with no handlers, giving NotFound. The empty last segment
  // of "/uncategorized/" is taken by no parameter.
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
    // A nonempty expected body means Found. Otherwise a nonempty allow means MethodNotAllowed, and
    // neither means NotFound.
    if (*c.body != '\0') {
      auto* found = std::get_if<RouteTable::Found>(&match);
      ASSERT_NE(found, nullptr);
      Request req;
      // The captured params are copied in as the router would move them, so req.param("id") can
      // read them.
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
  // The handler writes part of a body and then throws. Recovery replaces the whole Response, so
  // only the 500 status remains and the half-written body is gone.
  auto req = makeRequest("GET", "/api/boom");
  Response res;
  serveWithLayers(req, res, "", [](Request&, Response& w) {
    w.body = "half an answer";
    throw std::runtime_error("boom");
  });
  EXPECT_EQ(res.status, 500);
  EXPECT_EQ(res.body, "");

  // A request served after the failure gets its normal answer, so nothing from the exception
  // carries over.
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
  // Only a busy note together with a status of 400 or more becomes 503. A busy wait that ended in
  // 200 keeps its answer, and a failure without a note keeps its 400 and its own body.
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
      // The layers call takeBusyNote once before the handler and again after it, and only the
      // second result decides the answer.
      if (c.busy) db::noteBusy();
      writeError(w, c.status, "uncategorized account 9000 not found: database is locked");
    });
    EXPECT_EQ(res.status, c.answered);
    // Retry-After appears only on the busy answer.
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
      // The lower-case "content-type" passes, because requested header names are compared ignoring
      // case.
      req.headers.emplace_back("Access-Control-Request-Headers", "content-type");
    }
    Response res;
    bool reached = false;
    serveWithLayers(req, res, "", [&](Request&, Response&) { reached = true; });
    EXPECT_EQ(reached, c.reachesHandler);
    // Every case ends with 200: a preflight sets it, and the empty handler leaves the default.
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.header("Access-Control-Allow-Origin"), c.allowOrigin);
    // Credentials are allowed exactly when an origin is.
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
  // An IP literal of either family passes, with or without a port, as does the listen host.
  // "localhost" must be the whole host name, and a name equal to a would-be listen host is refused
  // when none is set.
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
    // Assignment replaces all headers, so Host is the only one the layers see.
    req.headers = {{"Host", c.host}};
    Response res;
    bool reached = false;
    serveWithLayers(req, res, c.listenHost, [&](Request&, Response&) { reached = true; });
    EXPECT_EQ(reached, c.allowed);
    if (!c.allowed) {
      EXPECT_EQ(res.status, 403);
      EXPECT_EQ(res.header("Content-Type"), "application/json");
      // The refusal echoes the Host header as sent, port included, inside the JSON error body.
      EXPECT_EQ(res.body, std::string(R"({"error":"host not allowed: )") + c.host + "\"}\n");
    }
  }
}

// A small client: one asset in a directory, one top-level file and the start page.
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
  // The cases expect the start page for unknown paths, including ones with a query or a leading
  // "..". They expect /index.html to redirect to /, a directory without its trailing slash to
  // redirect with its query kept, and a directory with the slash to be listed.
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
    const Response res = served(client, "GET", c.target);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.header("Location"), c.location);
    EXPECT_EQ(res.header("Content-Type"), c.contentType);
    // rfind at position 0 checks that the body starts with bodyStart; an empty bodyStart always
    // passes.
    EXPECT_EQ(res.body.rfind(c.bodyStart, 0), 0u) << res.body;
  }
}

// Files with a compressed form stand in for the build's gzip bytes; the client only picks them.
const std::vector<EmbeddedFile> kCompressedFiles = {
    {"assets/app-1a2b.js", "console.log('app')", "GZ:app"},
    {"assets/font-3c4d.woff2", "wOF2"},
    {"favicon.svg", "<svg/>", "GZ:svg"},
    {"index.html", "<!doctype html><title>Tallyfox</title>", "GZ:index"},
};

// Hashed assets are cached for good, everything else revalidated by its ETag; the gzip form goes
// to requests that accept it.
TEST(StaticClient, CachesAndCompressesByFileAndRequest) {
  StaticClient client(kCompressedFiles);
  auto etagOf = [&](const char* target) { return served(client, "GET", target).header("ETag"); };
  const std::string indexTag = etagOf("/");
  const std::string appTag = etagOf("/assets/app-1a2b.js");
  // An ASSERT rather than an EXPECT, so that a later case taking substr(1, 32) of the tag stays in
  // range; the 34 characters include both quotes.
  ASSERT_EQ(indexTag.size(), 34u);
  EXPECT_EQ(indexTag.front(), '"');
  EXPECT_EQ(indexTag.back(), '"');
  EXPECT_NE(indexTag, appTag);
  // A client route falls back to the start page and therefore shares its tag.
  EXPECT_EQ(etagOf("/reports/pnl"), indexTag);

  // 31536000 seconds is 365 days.
  const std::string kImmutable = "public, max-age=31536000, immutable";
  struct Case {
    const char* name;
    const char* target;
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
    std::string cacheControl;
    std::string etag;
    const char* encoding;
    const char* vary;
    const char* body;
  };
  // Gzip is chosen when "gzip", in any letter case, or "*" has a q above zero. q=0, also written
  // as 0.000, refuses it, and "gzip;q=0" overrides "*". A file without a gzip form leaves Vary as
  // "Origin". If-None-Match matches a weak W/ tag, a tag anywhere in a list, or "*", but not
  // another file's tag or the tag without quotes.
  const Case kCases[] = {
      {"asset, gzip accepted",
       "/assets/app-1a2b.js",
       {{"Accept-Encoding", "gzip, deflate, br"}},
       200,
       kImmutable,
       appTag,
       "gzip",
       "Origin, Accept-Encoding",
       "GZ:app"},
      {"asset, no Accept-Encoding",
       "/assets/app-1a2b.js",
       {},
       200,
       kImmutable,
       appTag,
       "",
       "Origin, Accept-Encoding",
       "console.log('app')"},
      {"asset, gzip refused",
       "/assets/app-1a2b.js",
       {{"Accept-Encoding", "br, gzip;q=0"}},
       200,
       kImmutable,
       appTag,
       "",
       "Origin, Accept-Encoding",
       "console.log('app')"},
      {"asset, gzip at q=0.000",
       "/assets/app-1a2b.js",
       {{"Accept-Encoding", "GZIP; q=0.000"}},
       200,
       kImmutable,
       appTag,
       "",
       "Origin, Accept-Encoding",
       "console.log('app')"},
      {"asset, gzip at a low q",
       "/assets/app-1a2b.js",
       {{"Accept-Encoding", "gzip;q=0.1"}},
       200,
       kImmutable,
       appTag,
       "gzip",
       "Origin, Accept-Encoding",
       "GZ:app"},
      {"asset, any coding",
       "/assets/app-1a2b.js",
       {{"Accept-Encoding", "*"}},
       200,
       kImmutable,
       appTag,
       "gzip",
       "Origin, Accept-Encoding",
       "GZ:app"},
      {"asset, any but gzip",
       "/assets/app-1a2b.js",
       {{"Accept-Encoding", "*, gzip;q=0"}},
       200,
       kImmutable,
       appTag,
       "",
       "Origin, Accept-Encoding",
       "console.log('app')"},
      {"font has no gzip form",
       "/assets/font-3c4d.woff2",
       {{"Accept-Encoding", "gzip"}},
       200,
       kImmutable,
       etagOf("/assets/font-3c4d.woff2"),
       "",
       "Origin",
       "wOF2"},
      {"start page",
       "/",
       {{"Accept-Encoding", "gzip"}},
       200,
       "no-cache",
       indexTag,
       "gzip",
       "Origin, Accept-Encoding",
       "GZ:index"},
      {"client route falls back",
       "/journal-entries/new",
       {},
       200,
       "no-cache",
       indexTag,
       "",
       "Origin, Accept-Encoding",
       "<!doctype html><title>Tallyfox</title>"},
      {"other file",
       "/favicon.svg",
       {{"Accept-Encoding", "deflate, gzip"}},
       200,
       "no-cache",
       etagOf("/favicon.svg"),
       "gzip",
       "Origin, Accept-Encoding",
       "GZ:svg"},
      {"revalidated start page",
       "/",
       {{"If-None-Match", indexTag}},
       304,
       "no-cache",
       indexTag,
       "",
       "Origin, Accept-Encoding",
       ""},
      {"revalidated client route",
       "/ledger",
       {{"If-None-Match", "W/" + indexTag}},
       304,
       "no-cache",
       indexTag,
       "",
       "Origin, Accept-Encoding",
       ""},
      {"tag among a list",
       "/assets/app-1a2b.js",
       {{"If-None-Match", "\"stale\", W/\"other\"," + appTag}},
       304,
       kImmutable,
       appTag,
       "",
       "Origin, Accept-Encoding",
       ""},
      {"any tag",
       "/assets/app-1a2b.js",
       {{"If-None-Match", "*"}},
       304,
       kImmutable,
       appTag,
       "",
       "Origin, Accept-Encoding",
       ""},
      {"another file's tag",
       "/",
       {{"If-None-Match", appTag}, {"Accept-Encoding", "gzip"}},
       200,
       "no-cache",
       indexTag,
       "gzip",
       "Origin, Accept-Encoding",
       "GZ:index"},
      {"tag without quotes",
       "/",
       {{"If-None-Match", indexTag.substr(1, 32)}},
       200,
       "no-cache",
       indexTag,
       "",
       "Origin, Accept-Encoding",
       "<!doctype html><title>Tallyfox</title>"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto req = makeRequest("GET", c.target);
    for (const auto& header : c.headers) req.headers.push_back(header);
    Response res;
    res.setHeader("Vary", "Origin");  // as the cross-origin layer leaves it
    client.serve(req, res);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.header("Cache-Control"), c.cacheControl);
    EXPECT_EQ(res.header("ETag"), c.etag);
    EXPECT_EQ(res.header("Content-Encoding"), c.encoding);
    EXPECT_EQ(res.header("Vary"), c.vary);
    EXPECT_EQ(res.body, c.body);
    // A 304 carries no Content-Type, while every 200 here has one.
    EXPECT_EQ(res.header("Content-Type").empty(), c.status == 304);
    if (c.status == 304) {
      // The length is the one a 200 would have sent.
      auto full = makeRequest("GET", c.target);
      // The same request without If-None-Match yields the 200 whose body length the 304 must
      // report, with the same choice of encoding.
      for (const auto& header : c.headers) {
        if (header.first != "If-None-Match") full.headers.push_back(header);
      }
      Response sent;
      client.serve(full, sent);
      EXPECT_EQ(res.header("Content-Length"), std::to_string(sent.body.size()));
    }
  }
}

// HEAD answers as GET would, without the body but with its length.
TEST(Router, AnswersHeadAsGetWithoutTheBody) {
  RouteTable api;
  api.add("GET", "/accounts/{id}", answer("account"));
  api.add("POST", "/imports/commit", answer("commit"));
  // The compressed files serve as the client, so HEAD is compared against GET both with and
  // without gzip.
  Router router(std::move(api), RouterOptions{&kCompressedFiles, ""});
  struct Case {
    const char* target;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  // The cases cover an API route, the start page in both encodings, a client-route fallback, a
  // hashed asset and a directory redirect.
  const Case kCases[] = {
      {"/api/accounts/7", {}},
      {"/", {{"Accept-Encoding", "gzip"}}},
      {"/", {}},
      {"/reports/pnl", {}},
      {"/assets/app-1a2b.js", {{"Accept-Encoding", "gzip"}}},
      {"/assets", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    Response got, head;
    auto get = makeRequest("GET", c.target);
    auto headReq = makeRequest("HEAD", c.target);
    for (const auto& header : c.headers) {
      get.headers.push_back(header);
      headReq.headers.push_back(header);
    }
    router.serve(get, got);
    router.serve(headReq, head);
    EXPECT_EQ(head.status, got.status);
    EXPECT_EQ(head.body, "");
    // The HEAD body is dropped, but its length is the one the GET body had.
    EXPECT_EQ(head.header("Content-Length"), std::to_string(got.body.size()));
    for (const char* name :
         {"Content-Type", "Content-Encoding", "ETag", "Cache-Control", "Vary", "Location"})
      EXPECT_EQ(head.header(name), got.header(name)) << name;
  }

  // HEAD is routed as GET, so a POST-only route answers 405 with Allow "POST".
  const Response refused = served(router, "HEAD", "/api/imports/commit");
  EXPECT_EQ(refused.status, 405);
  EXPECT_EQ(refused.header("Allow"), "POST");
  // Outside /api, the router refuses non-GET methods itself with Allow "GET, HEAD", before the
  // client sees them.
  const Response notAllowed = served(router, "PUT", "/index.css");
  EXPECT_EQ(notAllowed.status, 405);
  EXPECT_EQ(notAllowed.header("Allow"), "GET, HEAD");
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
  // PUT gets 405 from the table. /accounts/7 without the prefix gets the client's start page. Bare
  // "/api" is under the API but matches no route, so it gets the 404 rather than the client.
  const Case kCases[] = {
      {"GET", "/api/accounts/7", 200, "account:7", ""},
      {"PUT", "/api/accounts/7", 405, "", "GET"},
      {"GET", "/accounts/7", 200, "<!doctype html><title>Tallyfox</title>", ""},
      {"GET", "/api", 404, "404 page not found\n", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    const Response res = served(router, c.method, c.target);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.header("Allow"), c.allow);
    if (c.status != 405) {
      EXPECT_EQ(res.body, c.body);
    }
  }
}

TEST(Router, AnswersUnknownApiPathsAndMethodsWithoutTheClient) {
  // An empty table still claims every /api path with a plain-text 404, while other paths still
  // reach the client.
  Router router(RouteTable{}, RouterOptions{&kClientFiles, ""});
  const Response notFound = served(router, "GET", "/api/nothing");
  EXPECT_EQ(notFound.status, 404);
  EXPECT_EQ(notFound.header("Content-Type"), "text/plain; charset=utf-8");

  const Response index = served(router, "GET", "/reports/pnl");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.body, "<!doctype html><title>Tallyfox</title>");

  // Without frontend files, even "/" is answered 404.
  Router bare(RouteTable{}, RouterOptions{});
  const Response absent = served(bare, "GET", "/");
  EXPECT_EQ(absent.status, 404);
}

}  // namespace
}  // namespace tallyfox::router
