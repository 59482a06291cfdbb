/*
 * Drives a real HttpServer over loopback sockets. ServingApp opens a book in a scratch config
 * home, starts listenAndServe on a thread at a free port and polls until the server answers; its
 * destructor shuts the server down before joining that thread and closing the app. Each test
 * writes raw HTTP/1.1 text that asks for Connection: close through exchange, which reads until the
 * server ends the connection. The test then checks the status line, headers and body with headerOf
 * and bodyOf. One test posts bodies in several framings; the other serves an embedded client to
 * check encoding, caching, revalidation and HEAD.
 */
#include "app/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testutil/http.h"

namespace tallyfox::app {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

// Binding port 0 lets the kernel pick an unused port, read back through getsockname; the socket is
// closed before returning so the server can bind that port.
int freePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = loopback(0);
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  close(s);
  return ntohs(addr.sin_port);
}

// Sends one request on a fresh connection and returns the whole answer ("" when the
// server cannot be reached).
std::string exchange(int port, const std::string& request) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = loopback(port);
  if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(s);
    return "";
  }
  (void)!write(s, request.data(), request.size());
  std::string answer;
  char buf[4096];
  // Reads until end of stream, so the answer is whole only because every request asks the server
  // to close the connection after answering.
  for (ssize_t n; (n = read(s, buf, sizeof buf)) > 0;) answer.append(buf, static_cast<size_t>(n));
  close(s);
  return answer;
}

// Content-Length frames the body so the server reads exactly body.size() bytes, and Connection:
// close ends the connection after the answer, which exchange needs to stop reading.
std::string post(const std::string& path, const std::string& contentType, const std::string& body) {
  return "POST " + path +
         " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A request with no body and no Content-Length, as `curl -X POST` sends it.
std::string bodiless(const std::string& method, const std::string& path) {
  return method + " " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
}

// A server on a free loopback port for the test's lifetime.
class ServingApp {
 public:
  // Members are built in declaration order: config_ first, so the scratch config home exists
  // before app_, then server_, which takes app_, then the port.
  explicit ServingApp(const std::vector<router::EmbeddedFile>* client = nullptr)
      : app_(router::RouterOptions{client, ""}), server_(app_), port_(freePort()) {
    open_ = app_.Open(config_.dir().file("book.db")).has_value();
    // listenAndServe blocks until shutdown, so it runs on its own thread and its Status is
    // dropped.
    serving_ =
        std::thread([this] { (void)server_.listenAndServe("127.0.0.1:" + std::to_string(port_)); });
    // Polls up to 200 times at 25 ms, about 5 s in all, until a request gets any answer; an empty
    // answer means the connect failed because the server is not listening yet. The parentheses
    // turn off argument-dependent lookup, so only this file's exchange is a candidate.
    for (int i = 0; i < 200 && (exchange)(port_, request("GET", "/api/company")).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // shutdown makes listenAndServe return so that join can finish, and the app is closed only once
  // no request can reach it.
  ~ServingApp() {
    server_.shutdown();
    serving_.join();
    app_.Close();
  }

  bool open() const { return open_; }
  int port() const { return port_; }

  // A request without a body; `headers` are whole lines.
  static std::string request(const std::string& method, const std::string& path,
                             const std::string& headers = "") {
    // Each line in `headers` must end with CRLF; the final CRLF is the blank line that ends the
    // head.
    return method + " " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" + headers +
           "\r\n";
  }

 private:
  testutil::ScopedConfigHome config_;
  App app_;
  HttpServer server_;
  int port_;
  bool open_ = false;
  std::thread serving_;
};

// The value of header `name` in a raw answer (names as the server writes them); empty when absent.
std::string headerOf(const std::string& answer, const std::string& name) {
  // Searching for CRLF plus the name matches the name only at a line start, and a hit past the
  // blank line that ends the head lies in the body and counts as absent.
  size_t at = answer.find("\r\n" + name + ": ");
  if (at == std::string::npos || at > answer.find("\r\n\r\n")) return "";
  // Skips the CRLF before the name (2) and the colon and space after it (2): for "ETag" the value
  // starts 8 characters past the hit.
  at += name.size() + 4;
  return answer.substr(at, answer.find("\r\n", at) - at);
}

std::string bodyOf(const std::string& answer) {
  size_t end = answer.find("\r\n\r\n");
  // Everything after the first blank line; a 304 or HEAD answer gives an empty string.
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

// The server on a real socket: posted bodies reach the endpoints whatever their form.
TEST(HttpServer, PostedBodiesReachTheEndpoints) {
  ServingApp serving;
  ASSERT_TRUE(serving.open());
  const int port = serving.port();

  // A one-part form with boundary XX, carrying the file s.csv whose only line is a three-column
  // header.
  const std::string form =
      "--XX\r\nContent-Disposition: form-data; name=\"file\"; filename=\"s.csv\"\r\n"
      "Content-Type: text/csv\r\n\r\nDate,Memo,Amount\r\n--XX--\r\n";
  struct Case {
    const char* name;
    std::string request;
    int status;
    const char* body;
  };
  // Bodiless POST and PUT still reach their endpoints, whose JSON parsing refuses the empty body;
  // a form with no boundary or a broken body also reaches its endpoint, which reports the server's
  // "malformed multipart body".
  const Case kCases[] = {
      {"multipart form", post("/api/imports/headers", "multipart/form-data; boundary=XX", form),
       200,
       R"({"headers":["Date","Memo","Amount"],"mapping":{"date_col":"Date","desc_col":"Memo",)"
       R"("amount_col":"Amount","debit_col":"","credit_col":""},"date_order_ambiguous":false,"saved_mapping":null})"},
      {"malformed multipart",
       post("/api/imports/headers", "multipart/form-data; boundary=XX", "not a form"), 400,
       R"({"error":"failed to parse form: malformed multipart body"})"},
      {"multipart without boundary", post("/api/imports/headers", "multipart/form-data", form), 400,
       R"({"error":"failed to parse form: malformed multipart body"})"},
      {"not multipart", post("/api/imports/preview", "text/csv", "Date,Memo,Amount\r\n"), 400,
       R"({"error":"failed to parse form: request Content-Type isn't multipart/form-data"})"},
      {"JSON body", post("/api/company/open", "application/json", "{\"path\":\"\"}"), 400,
       R"({"error":"path is required"})"},
      {"no length and no body", bodiless("POST", "/api/company/open"), 400,
       R"({"error":"invalid JSON"})"},
      {"PUT without a body", bodiless("PUT", "/api/accounts/1"), 400,
       R"({"error":"invalid JSON"})"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string answer = exchange(port, c.request);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + std::to_string(c.status) + " ")) << answer;
    // Each answer ends with a newline after its JSON, so the expected body is matched with that
    // newline.
    EXPECT_TRUE(answer.ends_with(std::string(c.body) + "\n")) << answer;
  }
}

// Through the server library: the client's own gzip bytes go out as they are (the library
// compresses nothing), a revalidation is a bodiless 304, and HEAD sends GET's headers alone.
TEST(HttpServer, ServesTheClientCachedAndCompressed) {
  // 4000 bytes, so its length differs from the 6 bytes of the gzip form and tells which form was
  // served.
  const std::string script(4000, 'x');
  const std::vector<router::EmbeddedFile> client = {
      {"assets/app-1a2b.js", script, "GZ:app"},
      {"index.html", "<!doctype html>", "GZ:index"},
  };
  ServingApp serving(&client);
  ASSERT_TRUE(serving.open());
  auto send = [&](const char* method, const char* path, const std::string& headers = "") {
    return exchange(serving.port(), ServingApp::request(method, path, headers));
  };

  std::string gzipped = send("GET", "/assets/app-1a2b.js", "Accept-Encoding: gzip, br\r\n");
  EXPECT_TRUE(gzipped.starts_with("HTTP/1.1 200 ")) << gzipped;
  EXPECT_EQ(headerOf(gzipped, "Content-Encoding"), "gzip");
  EXPECT_EQ(headerOf(gzipped, "Cache-Control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(headerOf(gzipped, "Vary"), "Origin, Accept-Encoding");
  EXPECT_EQ(headerOf(gzipped, "Content-Length"), "6");
  EXPECT_EQ(bodyOf(gzipped), "GZ:app");
  const std::string etag = headerOf(gzipped, "ETag");
  ASSERT_FALSE(etag.empty());

  // Accepting only br yields the plain bytes, since the server compresses nothing itself.
  std::string plain = send("GET", "/assets/app-1a2b.js", "Accept-Encoding: br\r\n");
  EXPECT_EQ(headerOf(plain, "Content-Encoding"), "");
  EXPECT_EQ(bodyOf(plain), script);

  // The ETag gets back a 304 with no body, while Content-Length still gives the plain file's 4000
  // bytes.
  std::string revalidated = send("GET", "/assets/app-1a2b.js", "If-None-Match: " + etag + "\r\n");
  EXPECT_TRUE(revalidated.starts_with("HTTP/1.1 304 ")) << revalidated;
  EXPECT_EQ(headerOf(revalidated, "ETag"), etag);
  EXPECT_EQ(headerOf(revalidated, "Content-Length"), std::to_string(script.size()));
  EXPECT_EQ(bodyOf(revalidated), "");

  std::string head = send("HEAD", "/assets/app-1a2b.js");
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200 ")) << head;
  EXPECT_EQ(headerOf(head, "Content-Length"), std::to_string(script.size()));
  EXPECT_EQ(headerOf(head, "ETag"), etag);
  EXPECT_EQ(bodyOf(head), "");

  // A path with no file of its own is answered with index.html, marked no-cache so the browser
  // revalidates it each time.
  std::string page = send("GET", "/reports/pnl", "Accept-Encoding: gzip\r\n");
  EXPECT_EQ(headerOf(page, "Cache-Control"), "no-cache");
  EXPECT_EQ(bodyOf(page), "GZ:index");

  // HEAD's Content-Length must equal the length of the body GET sends for the same path.
  std::string apiGet = send("GET", "/api/company");
  std::string apiHead = send("HEAD", "/api/company");
  EXPECT_TRUE(apiHead.starts_with("HTTP/1.1 200 ")) << apiHead;
  EXPECT_EQ(headerOf(apiHead, "Content-Type"), "application/json");
  EXPECT_EQ(headerOf(apiHead, "Content-Length"), std::to_string(bodyOf(apiGet).size()));
  EXPECT_EQ(bodyOf(apiHead), "");
}

}  // namespace
}  // namespace tallyfox::app
