// The real program as a process: options, banner, signals and exit statuses.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch folder that is also the process's working directory and config home.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "tallyfox-process-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A started program with its stdout and stderr going to files in the scratch folder.
struct Process {
  pid_t pid;
  fs::path out;
  fs::path err;
};

Process start(const Scratch& scratch, const std::vector<std::string>& args) {
  Process p{0, scratch.path() / "stdout.txt", scratch.path() / "stderr.txt"};
  p.pid = fork();
  if (p.pid == 0) {
    if (chdir(scratch.path().c_str()) != 0) _exit(127);
    setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
    setenv("HOME", scratch.path().c_str(), 1);
    int out = open(p.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(p.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(TALLYFOX_BIN)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TALLYFOX_BIN, argv.data());
    _exit(127);
  }
  return p;
}

int waitExit(const Process& p) {
  int status = 0;
  for (int i = 0; i < 300; ++i) {
    if (waitpid(p.pid, &status, WNOHANG) == p.pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(p.pid, SIGKILL);
  waitpid(p.pid, &status, 0);
  return -2;  // did not end in time
}

std::string readFile(const fs::path& path) {
  FILE* f = fopen(path.c_str(), "r");
  if (f == nullptr) return {};
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

// A port that is free now, found by binding port 0.
int freePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  close(s);
  return ntohs(addr.sin_port);
}

bool waitForListening(int port) {
  for (int i = 0; i < 200; ++i) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(s);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(Process, ServesTheDefaultBookAndEndsCleanlyOnSignals) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Scratch scratch;
    int port = freePort();
    std::string addr = fmt::format("127.0.0.1:{}", port);
    auto p = start(scratch, {"-dev", "-addr", addr});
    ASSERT_TRUE(waitForListening(port)) << readFile(p.err);
    kill(p.pid, signal);
    EXPECT_EQ(waitExit(p), 0) << readFile(p.err);
    std::string banner = readFile(p.out).substr(0, readFile(p.out).find('\n') + 1);
    EXPECT_EQ(banner.rfind("Tallyfox ", 0), 0u) << banner;
    EXPECT_TRUE(banner.ends_with(fmt::format(" listening on {}\n", addr))) << banner;
    EXPECT_NE(readFile(p.err).find("Shutting down..."), std::string::npos);
    EXPECT_TRUE(fs::exists(scratch.path() / "tallyfox.db"));
    EXPECT_TRUE(fs::exists(scratch.path() / "config/tallyfox/recent.json"));
  }
}

TEST(Process, EndsWithStatusOneWhenThePortIsTaken) {
  Scratch scratch;
  int port = freePort();
  std::string addr = fmt::format("127.0.0.1:{}", port);
  auto first = start(scratch, {"-dev", "-addr", addr, "-db", "first.db"});
  ASSERT_TRUE(waitForListening(port));

  Scratch other;
  auto second = start(other, {"-dev", "-addr", addr});
  EXPECT_EQ(waitExit(second), 1);
  EXPECT_NE(readFile(second.out).find("listening on"), std::string::npos) << "banner first";
  EXPECT_NE(readFile(second.err).find("Server error: "), std::string::npos) << readFile(second.err);

  kill(first.pid, SIGINT);
  EXPECT_EQ(waitExit(first), 0);
}

TEST(Process, ReportsOptionsAndBooksItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* stderrHas;
  };
  const Case kCases[] = {
      {{"-h"}, 0, "Usage of tallyfox:"},
      {{"-help"}, 0, "listen address (default \"127.0.0.1:3000\")"},
      {{"-nope"}, 2, "flag provided but not defined: -nope"},
      {{"-dev", "-db", "no/such/folder/book.db"}, 1, "Failed to open database: pragma "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[0]);
    Scratch scratch;
    auto p = start(scratch, c.args);
    EXPECT_EQ(waitExit(p), c.status);
    EXPECT_NE(readFile(p.err).find(c.stderrHas), std::string::npos) << readFile(p.err);
  }
}

}  // namespace
