// Requests per second of a small JSON endpoint served by the program's HTTP server, next to the
// bare HTTP library answering the same bytes with the same number of workers, both on loopback
// to keep-alive clients in this process. Rounds alternate between the two.
//
//   tallyfox_bench_http [connections=16] [seconds=3] [rounds=3]
#include <arpa/inet.h>
#include <fmt/format.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/http_server.h"
#include "bench_util.h"
#include "testutil/temp_dir.h"

namespace tallyfox::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kWorkers = 64;  // the program's own worker count
constexpr const char* kPath = "/api/company";

int connectTo(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(s);
    return -1;
  }
  int yes = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return s;
}

// Reads one answer framed by Content-Length from `s`, keeping what follows in `buffer`.
bool readAnswer(int s, std::string& buffer) {
  for (;;) {
    auto head = buffer.find("\r\n\r\n");
    if (head != std::string::npos) {
      auto at = buffer.find("Content-Length: ");
      if (at == std::string::npos || at > head) return false;
      size_t length = std::stoul(buffer.substr(at + 16));
      if (buffer.size() >= head + 4 + length) {
        buffer.erase(0, head + 4 + length);
        return true;
      }
    }
    char chunk[16384];
    ssize_t n = recv(s, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

// Answers per second over `connections` kept-alive clients for `seconds`.
double load(int port, int connections, int seconds) {
  std::atomic<int64_t> answered{0};
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  std::vector<std::thread> clients;
  for (int c = 0; c < connections; ++c) {
    clients.emplace_back([&] {
      const std::string request =
          fmt::format("GET {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n\r\n", kPath, port);
      int64_t mine = 0;
      // A server may end a kept-alive connection after some requests; the client reconnects.
      for (int failures = 0; Clock::now() < until && failures < 100;) {
        int s = connectTo(port);
        if (s < 0) fail("cannot connect");
        std::string buffer;
        while (Clock::now() < until && send(s, request.data(), request.size(), MSG_NOSIGNAL) > 0 &&
               readAnswer(s, buffer)) {
          ++mine;
        }
        close(s);
        ++failures;
      }
      answered += mine;
    });
  }
  for (auto& client : clients) client.join();
  return static_cast<double>(answered) / seconds;
}

void waitUntilListening(int port) {
  for (int i = 0; i < 200; ++i) {
    int s = connectTo(port);
    if (s >= 0) {
      close(s);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fail("the server did not start");
}

// The bare library answering `body` on kPath.
double bareRate(int port, const std::string& body, int connections, int seconds) {
  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server.set_keep_alive_max_count(10000);  // as the program's connections
  server.set_tcp_nodelay(true);
  server.Get(kPath, [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json");
  });
  std::thread serving([&] { server.listen("127.0.0.1", port); });
  waitUntilListening(port);
  double rate = load(port, connections, seconds);
  server.stop();
  serving.join();
  return rate;
}

double programRate(app::App& app, int port, int connections, int seconds) {
  app::HttpServer server(app);
  std::thread serving([&] { (void)server.listenAndServe(fmt::format("127.0.0.1:{}", port)); });
  waitUntilListening(port);
  double rate = load(port, connections, seconds);
  server.shutdown();
  serving.join();
  return rate;
}

}  // namespace
}  // namespace tallyfox::bench

int main(int argc, char** argv) {
  using namespace tallyfox;
  const int connections = static_cast<int>(bench::argument(argc, argv, 1, 16));
  const int seconds = static_cast<int>(bench::argument(argc, argv, 2, 3));
  const int rounds = static_cast<int>(bench::argument(argc, argv, 3, 3));

  testutil::TempDir dir;
  app::App app{router::RouterOptions{}};
  bench::check(app.Open(dir.file("book.db")), "open book");
  // The request log goes where a terminal would take it, not into the results.
  if (!std::freopen("/dev/null", "w", stdout)) bench::fail("cannot silence the request log");

  router::Request probe;
  probe.method = "GET";
  probe.path = probe.target = bench::kPath;
  probe.headers = {{"Host", "127.0.0.1"}};
  router::Response answer;
  app.serve(probe, answer);

  std::vector<double> bare, program;
  for (int round = 0; round < rounds; ++round) {
    bare.push_back(bench::bareRate(18700 + round * 2, answer.body, connections, seconds));
    program.push_back(bench::programRate(app, 18701 + round * 2, connections, seconds));
  }
  const double bareMedian = bench::median(bare), programMedian = bench::median(program);
  std::fprintf(stderr,
               "GET %s, %d connections, %d s x %d alternated rounds (medians)\n"
               "  bare library   %8.0f requests/s\n"
               "  the program    %8.0f requests/s  (%.2f of the bare library)\n",
               bench::kPath, connections, seconds, rounds, bareMedian, programMedian,
               programMedian / bareMedian);
  app.Close();
}
