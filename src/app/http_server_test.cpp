#include "app/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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
  for (ssize_t n; (n = read(s, buf, sizeof buf)) > 0;) answer.append(buf, static_cast<size_t>(n));
  close(s);
  return answer;
}

std::string post(const std::string& path, const std::string& contentType, const std::string& body) {
  return "POST " + path +
         " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A request with no body and no Content-Length, as `curl -X POST` sends it.
std::string bodiless(const std::string& method, const std::string& path) {
  return method + " " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
}

// The server on a real socket: posted bodies reach the endpoints whatever their form.
TEST(HttpServer, PostedBodiesReachTheEndpoints) {
  testutil::ScopedConfigHome config;
  App app{router::RouterOptions{}};
  ASSERT_TRUE(app.Open(config.dir().file("book.db")).has_value());
  HttpServer server(app);
  const int port = freePort();
  std::thread serving([&] { (void)server.listenAndServe("127.0.0.1:" + std::to_string(port)); });
  for (int i = 0; i < 200 && exchange(port,
                                      "GET /api/company HTTP/1.1\r\nHost: localhost\r\n"
                                      "Connection: close\r\n\r\n")
                                 .empty();
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));

  const std::string form =
      "--XX\r\nContent-Disposition: form-data; name=\"file\"; filename=\"s.csv\"\r\n"
      "Content-Type: text/csv\r\n\r\nDate,Memo,Amount\r\n--XX--\r\n";
  struct Case {
    const char* name;
    std::string request;
    int status;
    const char* body;
  };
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
    EXPECT_TRUE(answer.ends_with(std::string(c.body) + "\n")) << answer;
  }
  server.shutdown();
  serving.join();
  app.Close();
}

}  // namespace
}  // namespace tallyfox::app
