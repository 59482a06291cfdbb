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

#include "process_util.h"

namespace {

using namespace process_util;  // NOLINT: the helpers of every process test

// Each signal gets its own scratch folder and port, so the book, recent list and output files left
// by one run cannot satisfy the checks of the other.
TEST(Process, ServesTheDefaultBookAndEndsCleanlyOnSignals) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Scratch scratch;
    int port = freePort();
    std::string addr = fmt::format("127.0.0.1:{}", port);
    auto p = start(scratch, {"-dev", "-addr", addr});
    // waitForListening tries 200 times, 50 ms apart, which is about ten seconds; failing stops
    // this iteration and prints the program's stderr.
    ASSERT_TRUE(waitForListening(port)) << readFile(p.err);
    kill(p.pid, signal);
    EXPECT_EQ(waitExit(p), 0) << readFile(p.err);
    // Keeps only the first line of stdout, newline included, so the banner checks ignore anything
    // printed after it.
    std::string banner = readFile(p.out).substr(0, readFile(p.out).find('\n') + 1);
    // rfind starting at position 0 can only match at the front, which makes this a prefix test.
    EXPECT_EQ(banner.rfind("Tallyfox ", 0), 0u) << banner;
    EXPECT_TRUE(banner.ends_with(fmt::format(" listening on {}\n", addr))) << banner;
    EXPECT_NE(readFile(p.err).find("Shutting down..."), std::string::npos);
    // No -db was given, so the book is created under its default name in the working directory,
    // which start sets to the scratch folder; the recent list lands under the XDG_CONFIG_HOME that
    // start also points there.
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
  // A separate scratch folder gives the second process its own book, so the taken port is the only
  // thing it shares with the first.
  auto second = start(other, {"-dev", "-addr", addr});
  EXPECT_EQ(waitExit(second), 1);
  EXPECT_NE(readFile(second.out).find("listening on"), std::string::npos) << "banner first";
  EXPECT_NE(readFile(second.err).find("Server error: "), std::string::npos) << readFile(second.err);

  // The first process is still serving; SIGINT lets it shut down normally and be reaped with
  // status 0.
  kill(first.pid, SIGINT);
  EXPECT_EQ(waitExit(first), 0);
}

TEST(Process, ReportsOptionsAndBooksItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* stderrHas;
  };
  // The expected statuses are 0 for help, 2 for an undefined flag and 1 for a book that cannot be
  // opened; each case checks only a substring of stderr.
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
