// The real program facing hostile or careless clients: writes from other sites, bodies of the
// wrong type or size, connections that send too slowly, and book paths that are not UTF-8.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "process_util.h"

namespace {

using namespace process_util;  // NOLINT: the helpers of every process test
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// One mebibyte, which is 1,048,576 bytes; for example, 10 * kMiB is 10,485,760.
constexpr int64_t kMiB = 1 << 20;

// Returns everything after the first blank line; an answer without one, such as the empty string
// from a failed exchange, yields an empty body.
std::string bodyOf(const std::string& answer) {
  size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

// Only the head is searched, and the match must follow a CRLF, so it starts at a line start and
// never hits the status line; "Keep-Alive:" matches any header line that begins with it.
bool hasHeader(const std::string& answer, std::string_view line) {
  auto head = answer.substr(0, answer.find("\r\n\r\n"));
  return head.find(std::string("\r\n") + std::string(line)) != std::string::npos;
}

// Kilobytes of resident memory of a process.
int64_t residentKiB(pid_t pid) {
  // Reads the Linux per-process status file; the result is -1 when the file cannot be read or has
  // no VmRSS line.
  std::ifstream status(fmt::format("/proc/{}/status", pid));
  for (std::string line; std::getline(status, line);) {
    // The value is padded and followed by a unit; atoll skips the leading spaces and stops at the
    // unit, so "VmRSS:   12345 kB" gives 12345.
    if (line.starts_with("VmRSS:")) return std::atoll(line.c_str() + 6);
  }
  return -1;
}

// The program serving a fresh book on a free port of the loopback interface.
class Server : public ::testing::Test {
 protected:
  // SetUp runs after the constructors of the subclasses, so a book_ or TMPDIR they set is what the
  // started program sees.
  void SetUp() override {
    port_ = freePort();
    // The forked child changes into the scratch folder, so the relative book_ is created there.
    process_ = start(scratch_, {"-dev", "-addr", fmt::format("127.0.0.1:{}", port_), "-db", book_});
    ASSERT_TRUE(waitForListening(port_)) << readFile(process_.err);
  }
  // A server that does not end within waitExit's 300 polls of 50 ms, about 15 s, is killed, and
  // the test fails because -2 is not 0.
  void TearDown() override {
    kill(process_.pid, SIGTERM);
    EXPECT_EQ(waitExit(process_), 0) << readFile(process_.err);
  }

  std::string host() const { return fmt::format("127.0.0.1:{}", port_); }

  // One request on a fresh connection; `headers` are whole lines, each ending in \r\n.
  std::string exchange(const std::string& method, const std::string& path,
                       const std::string& headers, const std::string& body = "") {
    int s = connectTo(port_);
    if (s < 0) return "";
    // Adds a Host header for this server unless the caller gave one, and always sends Connection:
    // close, because readUntilClosed only returns early when the server closes.
    std::string head = fmt::format("{} {} HTTP/1.1\r\n{}Connection: close\r\n", method, path,
                                   headers.find("Host:") == std::string::npos
                                       ? fmt::format("Host: {}\r\n{}", host(), headers)
                                       : headers);
    // Every method other than GET declares a length, 0 when there is no body; a GET declares one
    // only if it has a body.
    if (!body.empty() || method != "GET")
      head += fmt::format("Content-Length: {}\r\n", body.size());
    sendAll(s, head + "\r\n" + body);
    std::string answer = readUntilClosed(s);
    close(s);
    return answer;
  }

  // The folder and everything in it is removed when the fixture is destroyed, which happens after
  // TearDown has reaped the server.
  Scratch scratch_;
  std::string book_ = "book.db";
  int port_ = 0;
  // The pid stays 0 until SetUp starts the program.
  Process process_{};
};

// The program started with its temporary files in the scratch folder, where a test can reach
// the copy a backup streams from.
class ServerWithTempFolder : public Server {
 protected:
  // Runs before SetUp, so the forked server inherits this TMPDIR; the folder is created first so
  // it already exists when the server starts.
  ServerWithTempFolder() {
    if (const char* tmp = getenv("TMPDIR")) savedTmp_ = tmp;
    fs::create_directory(tempFolder());
    setenv("TMPDIR", tempFolder().c_str(), 1);
  }
  // Restores the test process's TMPDIR, or unsets it if there was none, so later fixtures start
  // their servers with the usual temporary folder.
  ~ServerWithTempFolder() override {
    if (savedTmp_) {
      setenv("TMPDIR", savedTmp_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  fs::path tempFolder() const { return scratch_.path() / "tmp"; }

 private:
  // Empty when TMPDIR was unset before this fixture set it.
  std::optional<std::string> savedTmp_;
};

// The program started on "café.db" spelt in Latin-1: a file name that is not UTF-8.
class ServerOnLatin1Book : public Server {
 protected:
  // Takes effect because Server::SetUp reads book_ only after this constructor has run.
  ServerOnLatin1Book() { book_ = "caf\xe9.db"; }
};

// Each case sends one request on a fresh connection and checks its status, body and response
// headers; the closing checks confirm that no refused write reached the book.
TEST_F(Server, RefusesWritesFromOtherSitesAndBodiesNotDeclaredAsJson) {
  const std::string self = "http://" + host();
  const std::string json = "Content-Type: application/json\r\n";
  const std::string company = R"({"business_name": "Acme"})";
  const std::string evil = R"({"business_name": "Evil", "path": "evil.db"})";
  struct Case {
    std::string name;
    std::string method;
    std::string path;
    std::string headers;
    int status;
  };
  // port_ is already set by SetUp when the test body runs, so port_ + 1 is a port other than the
  // server's own.
  const Case kCases[] = {
      // Writes a page of another site could send through the user's browser.
      {"foreign origin", "PUT", "/api/company", "Origin: http://evil.example\r\n" + json, 403},
      {"form post, no preflight", "POST", "/api/journal-entries",
       "Origin: http://evil.example\r\nContent-Type: text/plain\r\n", 403},
      {"book switch", "POST", "/api/company/open", "Origin: http://evil.example\r\n" + json, 403},
      {"sandboxed page", "PUT", "/api/company", "Origin: null\r\n" + json, 403},
      {"no origin, browser says cross-site", "PUT", "/api/company",
       "Sec-Fetch-Site: cross-site\r\n" + json, 403},
      {"unknown path still refused", "POST", "/api/nowhere", "Origin: http://evil.example\r\n",
       403},
      {"wrong method still refused", "DELETE", "/api/company", "Origin: http://evil.example\r\n",
       403},
      {"same host, other port", "PUT", "/api/company",
       fmt::format("Origin: http://127.0.0.1:{}\r\n", port_ + 1) + json, 403},
      {"host without port matches only an origin without one", "PUT", "/api/company",
       "Host: 127.0.0.1\r\nOrigin: http://127.0.0.1:3000\r\n" + json, 403},
      {"https is another origin", "PUT", "/api/company",
       "Origin: https://" + host() + "\r\n" + json, 403},
      // The web client itself, the development server, and scripts.
      {"client's own write", "PUT", "/api/company",
       "Origin: " + self + "\r\nSec-Fetch-Site: same-origin\r\n" + json, 200},
      {"origin in other letter case", "PUT", "/api/company",
       "Origin: HTTP://127.0.0.1:" + std::to_string(port_) + "\r\n" + json, 200},
      {"host and origin both without port", "PUT", "/api/company",
       "Host: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\n" + json, 200},
      {"development server", "PUT", "/api/company", "Origin: http://localhost:5173\r\n" + json,
       200},
      {"script without origin", "PUT", "/api/company", json, 200},
      {"same-site fetch without origin", "PUT", "/api/company",
       "Sec-Fetch-Site: same-site\r\n" + json, 200},
      {"reads are not refused", "GET", "/api/company", "Origin: http://evil.example\r\n", 200},
      // The declared type of a JSON body.
      {"no content type is read as JSON", "PUT", "/api/company", "", 200},
      {"type with parameters", "PUT", "/api/company",
       "Content-Type: Application/JSON; charset=utf-8\r\n", 200},
      {"plain text", "PUT", "/api/company", "Content-Type: text/plain\r\n", 415},
      {"form encoding, as curl -d sends", "PUT", "/api/company",
       "Content-Type: application/x-www-form-urlencoded\r\n", 415},
      {"json suffix is not json", "PUT", "/api/company", "Content-Type: application/jsonx\r\n",
       415},
      {"a route without a JSON body ignores the type", "POST", "/api/uncategorized/apply-rules",
       "Content-Type: text/plain\r\n", 200},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // GET carries no body; a write expected to be refused carries evil, so a refusal that did not
    // happen would leave "Evil" or evil.db behind, and allowed writes carry company.
    bool hasBody = c.method != "GET";
    std::string answer = exchange(c.method, c.path, c.headers,
                                  !hasBody          ? ""
                                  : c.status == 403 ? evil
                                                    : company);
    EXPECT_EQ(statusOf(answer), c.status) << answer;
    // A refused write must not carry any Access-Control-Allow-Origin header.
    EXPECT_FALSE(hasHeader(answer, "Access-Control-Allow-Origin") && c.status == 403) << answer;
    if (c.status == 403) {
      EXPECT_EQ(bodyOf(answer), "{\"error\":\"cross-site request refused\"}\n");
    } else if (c.status == 415) {
      EXPECT_EQ(bodyOf(answer), "{\"error\":\"content type must be application/json\"}\n");
    }
    // These three headers are required on every case, including the 403 and 415 refusals.
    EXPECT_TRUE(hasHeader(answer, "X-Frame-Options: DENY")) << answer;
    EXPECT_TRUE(hasHeader(answer, "Content-Security-Policy: frame-ancestors 'none'")) << answer;
    EXPECT_TRUE(hasHeader(answer, "X-Content-Type-Options: nosniff")) << answer;
  }

  // Preflights keep their answers: allowed for the development server only.
  std::string preflight = "Access-Control-Request-Method: PUT\r\n";
  // Both preflights answer 200; only the allow-origin header tells the development origin apart
  // from the foreign one.
  std::string allowed =
      exchange("OPTIONS", "/api/company", "Origin: http://localhost:5173\r\n" + preflight);
  EXPECT_EQ(statusOf(allowed), 200);
  EXPECT_TRUE(hasHeader(allowed, "Access-Control-Allow-Origin: http://localhost:5173")) << allowed;
  std::string foreign =
      exchange("OPTIONS", "/api/company", "Origin: http://evil.example\r\n" + preflight);
  EXPECT_EQ(statusOf(foreign), 200);
  EXPECT_FALSE(hasHeader(foreign, "Access-Control-Allow-Origin")) << foreign;
  // None of the refused writes reached the book.
  std::string after = exchange("GET", "/api/company", "");
  // "Acme" comes from the allowed writes; the absence of "Evil" and of evil.db shows that no
  // refused write or book switch took effect.
  EXPECT_NE(after.find("Acme"), std::string::npos) << after;
  EXPECT_EQ(after.find("Evil"), std::string::npos) << after;
  EXPECT_FALSE(fs::exists(scratch_.path() / "evil.db"));
}

// Each case sends only the head and a single "{" byte, so a 413 has to come from the declared
// Content-Length alone.
TEST_F(Server, RefusesOversizeBodiesByTheirDeclaredLength) {
  struct Case {
    const char* path;
    int64_t length;
    int status;
    const char* limit;
  };
  // The limits differ by route: 10 MiB for journal entries, 50 MiB for import preview and headers,
  // and 200 MiB for commit; the last case declares 2^40 bytes.
  const Case kCases[] = {
      {"/api/journal-entries", 10 * kMiB + 1, 413, "10 MiB"},
      {"/api/imports/preview", 50 * kMiB + 1, 413, "50 MiB"},
      {"/api/imports/headers", 50 * kMiB + 1, 413, "50 MiB"},
      {"/api/imports/commit", 200 * kMiB + 1, 413, "200 MiB"},
      {"/api/imports/commit", int64_t{1} << 40, 413, "200 MiB"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(fmt::format("{} {}", c.path, c.length));
    int s = connectTo(port_);
    ASSERT_GE(s, 0);
    sendAll(s, fmt::format("POST {} HTTP/1.1\r\nHost: {}\r\nContent-Type: application/json\r\n"
                           "Content-Length: {}\r\n\r\n{{",
                           c.path, host(), c.length));
    // Only one body byte was sent, so an answer within 5 s means the server answered without
    // waiting for the rest.
    std::string answer = readUntilClosed(s, seconds(5));
    close(s);
    EXPECT_EQ(statusOf(answer), c.status) << answer;
    // The rest of the declared body never comes, so the answer must announce that the connection
    // closes and must not offer keep-alive.
    EXPECT_TRUE(hasHeader(answer, "Connection: close")) << answer;
    EXPECT_FALSE(hasHeader(answer, "Keep-Alive:")) << "a closing answer offers no keep-alive";
    EXPECT_EQ(bodyOf(answer),
              fmt::format("{{\"error\":\"request body too large (limit {})\"}}\n", c.limit));
  }
  // A body of exactly the limit is read and decoded.
  std::string atLimit(10 * kMiB, ' ');
  atLimit.front() = '{';
  EXPECT_EQ(statusOf(exchange("POST", "/api/journal-entries", "Content-Type: application/json\r\n",
                              atLimit)),
            400);
}

// Streams `body` bytes of a body to the server until it answers; the answer, the bytes sent
// and the server's largest resident size meanwhile.
struct Upload {
  // Empty if connecting failed or nothing arrived within 30 s.
  std::string answer;
  // Counts whole 1 MiB pieces sent after the head; the bytes of the chunk framing are not counted.
  int64_t sent = 0;
  // The largest VmRSS sample taken while waiting, in KiB.
  int64_t peakKiB = 0;
  // Wall time from connecting until the answer ended.
  double seconds = 0;
};

// Three threads share s and upload. The sender writes the head and then 1 MiB frames, the watcher
// samples resident memory every 20 ms, and the calling thread reads the answer; answered stops the
// other two.
Upload streamUpload(int port, pid_t pid, const std::string& head, bool chunked) {
  Upload upload;
  int s = connectTo(port);
  if (s < 0) return upload;
  auto started = Clock::now();
  std::atomic<bool> answered{false};
  std::thread sender([&] {
    std::string piece(kMiB, 'x');
    // A chunked frame is a hex size line, the data and a CRLF, so 1 MiB becomes "100000\r\n"
    // followed by the piece and "\r\n".
    std::string frame = chunked ? fmt::format("{:x}\r\n{}\r\n", piece.size(), piece) : piece;
    if (!sendAll(s, head)) return;
    while (!answered && upload.sent < (int64_t{1} << 30) && sendAll(s, frame)) upload.sent += kMiB;
  });
  std::thread watcher([&] {
    while (!answered) {
      upload.peakKiB = std::max(upload.peakKiB, residentKiB(pid));
      std::this_thread::sleep_for(milliseconds(20));
    }
  });
  // Returns once the server closes the connection or after 30 s, whichever comes first.
  upload.answer = readUntilClosed(s, seconds(30));
  upload.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  // Setting answered before the shutdown stops both loops; the shutdown then makes a send blocked
  // on a full socket fail, so sender.join cannot hang.
  answered = true;
  shutdown(s, SHUT_RDWR);
  sender.join();
  watcher.join();
  // Closed only after both threads are joined, so neither can use the descriptor once it is closed
  // or reused.
  close(s);
  return upload;
}

// The first upload declares 1 GiB to a route limited to 50 MiB; the second declares no length at
// all, so the chunked one can only be refused once the bytes actually read pass 10 MiB.
TEST_F(Server, RefusesAStreamedOversizeBodyQuicklyAndWithLittleMemory) {
  auto declared =
      streamUpload(port_, process_.pid,
                   fmt::format("POST /api/imports/preview HTTP/1.1\r\nHost: {}\r\nContent-Type: "
                               "multipart/form-data; boundary=x\r\nContent-Length: {}\r\n\r\n",
                               host(), int64_t{1} << 30),
                   false);
  EXPECT_EQ(statusOf(declared.answer), 413) << declared.answer;
  EXPECT_LT(declared.seconds, 5);
  // 200 * 1024 KiB is 200 MiB of resident memory, far below the 1 GiB offered.
  EXPECT_LT(declared.peakKiB, 200 * 1024);

  auto chunked = streamUpload(port_, process_.pid,
                              fmt::format("POST /api/journal-entries HTTP/1.1\r\nHost: {}\r\n"
                                          "Transfer-Encoding: chunked\r\n\r\n",
                                          host()),
                              true);
  EXPECT_EQ(statusOf(chunked.answer), 413) << chunked.answer;
  EXPECT_EQ(bodyOf(chunked.answer), "{\"error\":\"request body too large (limit 10 MiB)\"}\n");
  // Reaching 200 MiB sent would mean the server kept reading far past its 10 MiB limit.
  EXPECT_LT(chunked.sent, 200 * kMiB);  // refused near the limit, not at the end
  EXPECT_LT(chunked.seconds, 5);
  EXPECT_LT(chunked.peakKiB, 200 * 1024);
  // The server still serves.
  EXPECT_EQ(statusOf(exchange("GET", "/api/company", "")), 200);
}

// Requests that began on a book finish on it while another request switches books.
TEST_F(Server, RequestsFinishOnTheBookTheyBeganOnAcrossSwitches) {
  std::atomic<bool> done{false};
  std::atomic<int> served{0};
  std::vector<std::string> failures;
  std::mutex mu;
  std::vector<std::thread> clients;
  // Four clients keep requesting the forecast on fresh connections; every answer that is not 200
  // has its body collected under mu.
  for (int i = 0; i < 4; ++i) {
    clients.emplace_back([&] {
      while (!done) {
        std::string answer = exchange("GET", "/api/forecast", "");
        if (statusOf(answer) == 200) {
          ++served;
        } else {
          std::lock_guard lock(mu);
          failures.push_back(bodyOf(answer));
        }
      }
    });
  }
  // Forty switches 50 ms apart alternate between b.db for even i and a.db for odd i, using
  // absolute paths in the scratch folder, for about two seconds of switching.
  for (int i = 0; i < 40; ++i) {
    std::string book = (scratch_.path() / (i % 2 ? "a.db" : "b.db")).string();
    std::string answer =
        exchange("POST", "/api/company/open", "", fmt::format(R"({{"path": "{}"}})", book));
    ASSERT_EQ(statusOf(answer), 200) << answer;
    std::this_thread::sleep_for(milliseconds(50));
  }
  done = true;
  for (auto& client : clients) client.join();
  // At least one success shows the clients actually ran while the switches happened.
  EXPECT_GT(served.load(), 0);
  EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front();
}

TEST_F(Server, SlowClientsNeitherStallOthersNorHoldOnForever) {
  // Fifty connections each trickling a request head, one byte a second.
  constexpr int kSlow = 50;
  std::vector<int> slow;
  for (int i = 0; i < kSlow; ++i) {
    int s = connectTo(port_);
    ASSERT_GE(s, 0);
    slow.push_back(s);
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    std::string head = "GET /api/company HTTP/1.1\r\nHost: " + host() + "\r\nX-Pad: ";
    // Each round sends one byte on every slow connection and then sleeps 1 s in 100 ms steps, so
    // done is noticed quickly; at wraps around the head, and the sent bytes never form a blank
    // line, so no request head ever completes.
    for (size_t at = 0; !done; at = (at + 1) % head.size()) {
      for (int s : slow)
        (void)!send(s, head.data() + std::min(at, head.size() - 1), 1, MSG_NOSIGNAL);
      for (int i = 0; i < 10 && !done; ++i) std::this_thread::sleep_for(milliseconds(100));
    }
  });
  // Lets every slow connection receive its first byte before the fast request is timed.
  std::this_thread::sleep_for(seconds(1));

  // A kept-alive connection left idle after its answer.
  int idle = connectTo(port_);
  ASSERT_GE(idle, 0);
  sendAll(idle, "GET /api/company HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");

  auto asked = Clock::now();
  std::string answer = exchange("GET", "/api/company", "");
  double took = std::chrono::duration<double>(Clock::now() - asked).count();
  EXPECT_EQ(statusOf(answer), 200) << answer;
  // An answer within 1 s while fifty heads are still trickling in shows the slow connections do
  // not hold up other requests.
  EXPECT_LT(took, 1.0);

  // The slow heads are answered 408 ten seconds after their first byte and closed.
  std::string refused = readUntilClosed(slow.front(), seconds(15));
  EXPECT_EQ(statusOf(refused), 408) << refused;
  EXPECT_EQ(bodyOf(refused), "{\"error\":\"request head took too long\"}\n");
  done = true;
  trickle.join();
  for (int s : slow) close(s);

  // The idle connection got its one answer, then was closed without another word.
  std::string idleAnswer = readUntilClosed(idle, seconds(10));
  close(idle);
  EXPECT_EQ(statusOf(idleAnswer), 200);
  // Searching from position 1 skips the first status line, so finding no further "HTTP/1.1" means
  // only one answer was sent before the close.
  EXPECT_EQ(idleAnswer.find("HTTP/1.1", 1), std::string::npos) << idleAnswer;
}

}  // namespace

namespace {

// Encodes every byte, letters included, as %XX in uppercase hex; for example, "a/" becomes
// "%61%2F".
std::string percentEncoded(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) out += fmt::format("%{:02X}", c);
  return out;
}

// Finds "key":" by plain search and returns the text up to the next quote, or "" if the key is
// absent; the +4 skips the two quotes around the key, the colon and the opening quote.
std::string base64Member(const std::string& body, std::string_view key) {
  auto at = body.find(fmt::format("\"{}\":\"", key));
  if (at == std::string::npos) return "";
  at += key.size() + 4;
  return body.substr(at, body.find('"', at) - at);
}

}  // namespace

// The book file name holds byte 0xE9, which is not valid UTF-8, so the test compares the base64
// path_b64 rather than the display path.
TEST_F(ServerOnLatin1Book, ShowsOpensAndRemembersThePathByItsExactBytes) {
  const std::string book = (scratch_.path() / "caf\xe9.db").string();
  auto company = exchange("GET", "/api/company", "");
  ASSERT_EQ(statusOf(company), 200) << company;
  const std::string exact = base64Member(bodyOf(company), "path_b64");
  ASSERT_FALSE(exact.empty()) << company;
  // The display path shows the invalid byte as U+FFFD, while path_b64 keeps the exact bytes.
  EXPECT_NE(bodyOf(company).find("caf\uFFFD.db\""), std::string::npos) << company;

  auto browsed =
      exchange("GET", "/api/company/browse?dir=" + percentEncoded(scratch_.path().string()), "");
  ASSERT_EQ(statusOf(browsed), 200) << browsed;
  EXPECT_EQ(base64Member(bodyOf(browsed), "path_b64"), exact) << browsed;

  const std::string jsonType = "Content-Type: application/json\r\n";
  // Switching to other.db first makes the following open a real change of book.
  ASSERT_EQ(statusOf(exchange("POST", "/api/company/open", jsonType, R"({"path":"other.db"})")),
            200);
  auto reopened =
      exchange("POST", "/api/company/open", jsonType, fmt::format(R"({{"path_b64":"{}"}})", exact));
  ASSERT_EQ(statusOf(reopened), 200) << reopened;
  EXPECT_EQ(base64Member(bodyOf(reopened), "path_b64"), exact);

  auto recent = exchange("GET", "/api/company/recent", "");
  EXPECT_EQ(base64Member(bodyOf(recent), "path_b64"), exact) << recent;
  // recent.json itself must hold the same base64 text.
  EXPECT_NE(readFile(scratch_.path() / "config/tallyfox/recent.json").find(exact),
            std::string::npos);

  // Reopening reached the same file: no book was made under the replaced name.
  EXPECT_TRUE(fs::exists(book));
  // A file under the U+FFFD spelling would mean the display name had been used to open the book.
  EXPECT_FALSE(fs::exists(scratch_.path() / "caf\uFFFD.db"));
}

// A backup that fails once its answer is under way must not look finished: the connection is
// cut before the last chunk, so a browser marks the download failed.
TEST_F(ServerWithTempFolder, ABackupThatFailsMidwayIsCutOffNotCompleted) {
  // Enough incompressible bytes that the answer waits on a full socket halfway through.
  Book(scratch_.path() / "book.db")
      .exec("INSERT INTO settings (key, value) VALUES ('filler', randomblob(48000000))");
  // This request is sent by hand because the head is read first and the rest of the body only
  // after the temporary copy has been damaged.
  int s = connectTo(port_);
  ASSERT_GE(s, 0);
  sendAll(s, fmt::format("GET /api/company/backup HTTP/1.1\r\nHost: {}\r\n"
                         "Connection: close\r\n\r\n",
                         host()));
  std::string answer;
  char buf[4096];
  // Reads until the head is complete; if the server closes first, the test stops there.
  while (answer.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = recv(s, buf, sizeof buf, 0);
    ASSERT_GT(n, 0) << answer;
    answer.append(buf, static_cast<size_t>(n));
  }
  ASSERT_EQ(statusOf(answer), 200) << answer;

  // The copy being streamed loses its bytes: reading it fails the archive halfway.
  std::this_thread::sleep_for(milliseconds(300));
  // The temporary folder is expected to hold exactly one file, the copy the backup streams from.
  std::vector<fs::path> copies{fs::directory_iterator(tempFolder()), fs::directory_iterator()};
  ASSERT_EQ(copies.size(), 1u);
  // Truncating the copy to 0 bytes makes the server's remaining reads of it fail partway through
  // the archive.
  fs::resize_file(copies[0], 0);

  auto started = Clock::now();
  answer += readUntilClosed(s, seconds(30));
  close(s);
  EXPECT_LT(Clock::now() - started, seconds(20)) << "the connection ends";
  // More than 1 MiB received shows the failure struck once the archive was under way.
  EXPECT_GT(answer.size(), size_t{1} << 20) << "the archive was under way";
  // A chunked answer that ended properly would finish with the zero-size last chunk and its blank
  // line.
  EXPECT_FALSE(answer.ends_with("\r\n0\r\n\r\n")) << "no last chunk";
}

namespace {

// The body of an answer sent in chunks, joined.
std::string unchunked(const std::string& answer) {
  // Assumes the answer has a head; the walk stops at a zero-size chunk or when no further line end
  // is found.
  std::string body;
  size_t at = answer.find("\r\n\r\n") + 4;
  for (;;) {
    size_t lineEnd = answer.find("\r\n", at);
    if (lineEnd == std::string::npos) break;
    // The size line is in hex, so "1a" is 26; stoul reads only the leading hex digits of the line.
    size_t size = std::stoul(answer.substr(at, lineEnd - at), nullptr, 16);
    if (size == 0) break;
    body += answer.substr(lineEnd + 2, size);
    // Skips the size line's CRLF, the data and the CRLF after it; for example,
    // "5\r\nhello\r\n0\r\n\r\n" yields "hello".
    at = lineEnd + 2 + size + 2;
  }
  return body;
}

}  // namespace

TEST_F(Server, AFifoAsCopySourceIsRefusedAtOnceAndCreatesNothing) {
  const fs::path fifo = scratch_.path() / "pipe.db";
  // Opening a FIFO for reading blocks until a writer appears, and none does here, so the 1 s bound
  // shows the server refused it without reading it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto started = Clock::now();
  auto answer =
      exchange("POST", "/api/company/open", "Content-Type: application/json\r\n",
               fmt::format(R"({{"path":"new.db","copy_accounts_from":"{}"}})", fifo.string()));
  EXPECT_LT(Clock::now() - started, seconds(1));
  EXPECT_EQ(statusOf(answer), 400) << answer;
  EXPECT_EQ(bodyOf(answer),
            fmt::format("{{\"error\":\"not a regular file: {}\"}}\n", fifo.string()));
  // The refusal also leaves the target book uncreated.
  EXPECT_FALSE(fs::exists(scratch_.path() / "new.db"));
}

// An imported entry deleted by hand leaves its statement row known: importing the same file
// again flags it as a duplicate.
TEST_F(Server, ADeletedImportedEntryIsStillFlaggedWhenItsStatementComesAgain) {
  // A read-only handle on the server's own book, opened directly alongside the running server.
  Book book(scratch_.path() / "book.db", SQLITE_OPEN_READONLY);
  // The id of the account with code 1010, sent as text in the form and as a number in the commit.
  const std::string checking = book.text("SELECT id FROM accounts WHERE code = '1010'");
  const std::string csv =
      "Details,Posting Date,Description,Amount,Type,Balance,Check or Slip #\n"
      "DEBIT,10/01/2026,CARD AUTOPAY,-500.00,ACCT_XFER,4500.00,,\n"
      "CREDIT,10/02/2026,PAYROLL DEPOSIT,3200.00,ACH,7700.00,,\n";
  // A multipart body with boundary X and three parts: the format, the account id and the CSV file.
  const std::string form =
      "--X\r\nContent-Disposition: form-data; name=\"format\"\r\n\r\nchase_checking\r\n"
      "--X\r\nContent-Disposition: form-data; name=\"account_id\"\r\n\r\n" +
      checking +
      "\r\n--X\r\nContent-Disposition: form-data; name=\"file\"; filename=\"s.csv\"\r\n"
      "Content-Type: text/csv\r\n\r\n" +
      csv + "\r\n--X--\r\n";
  // The preview answer arrives chunked, so unchunked joins its body before the JSON is parsed.
  auto preview = [&] {
    auto answer = exchange("POST", "/api/imports/preview",
                           "Content-Type: multipart/form-data; boundary=X\r\n", form);
    EXPECT_EQ(statusOf(answer), 200) << answer;
    return nlohmann::json::parse(unchunked(answer), nullptr, false)["rows"];
  };

  auto rows = preview();
  ASSERT_EQ(rows.size(), 2u);
  // The previewed rows are sent back unchanged as the commit's rows, each with skip set to false.
  for (auto& row : rows) {
    EXPECT_EQ(row["duplicate"], false);
    row["skip"] = false;
  }
  nlohmann::json commit = {{"format", "chase_checking"},
                           {"account_id", std::stoll(checking)},
                           {"filename", "s.csv"},
                           {"rows", rows}};
  ASSERT_EQ(statusOf(exchange("POST", "/api/imports/commit", "Content-Type: application/json\r\n",
                              commit.dump())),
            201);
  // The entry with the lowest id is deleted through the API, not by editing the book.
  const std::string first = book.text("SELECT MIN(id) FROM journal_entries");
  auto deleted = exchange("DELETE", "/api/journal-entries/" + first, "");
  ASSERT_EQ(statusOf(deleted), 200) << deleted;

  // Every row must now be flagged as a duplicate, including the row whose entry was deleted.
  for (const auto& row : preview()) EXPECT_EQ(row["duplicate"], true) << row.dump();
}
