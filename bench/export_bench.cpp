// Times the accountant's exports on kept books: the general ledger CSV of every line and the
// year-end pack of one year, each served through App::serve into a sink that only counts bytes.
// Each export runs in a child process of its own, so the peak memory reported (VmHWM) is that of
// opening the book plus that export alone; books of two sizes show whether memory stays flat.
//
//   tallyfox_bench_export [--general-ledger|--year-end] <book> [book...]
//
// With an option only that export is timed.
// Each book is copied to a temporary folder first (opening a book may write to it), so the
// originals are never written. The books are the report benchmark's (2024 to 2026).
#include <fmt/format.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "bench_util.h"
#include "router/http.h"
#include "testutil/temp_dir.h"

namespace tallyfox::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGeneralLedgerAll =
    "/api/reports/general-ledger.csv?from=2000-01-01&to=2099-12-31";
constexpr const char* kYearEnd = "/api/export/year-end?year=2026";

// The process's peak resident memory so far, in MiB (VmHWM of /proc/self/status).
double peakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// Serves `target` from `book` (a copy) and prints its time, size and peak memory. Run in a child.
void measure(const std::string& book, const std::string& target) {
  app::App app(router::RouterOptions{});
  check(app.Open(book), "open book");
  const double openedPeak = peakMiB();

  const auto start = std::chrono::steady_clock::now();
  router::Request req;
  req.method = "GET";
  req.path = target.substr(0, target.find('?'));
  req.target = target;
  req.headers.emplace_back("Host", "localhost");
  const std::string query = target.substr(target.find('?') + 1);
  for (size_t at = 0; at < query.size();) {
    const size_t end = std::min(query.find('&', at), query.size());
    const std::string pair = query.substr(at, end - at);
    const size_t eq = pair.find('=');
    req.query.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    at = end + 1;
  }
  router::Response res;
  app.serve(req, res);
  if (res.status != 200 || !res.stream) fail(fmt::format("{}: status {}", target, res.status));
  int64_t bytes = 0;
  int64_t lineEnds = 0;
  // FNV-1a of the bytes: a change meant to keep the file as it is must keep this (the zip
  // holds the time it was made, so only the general ledger's is shown).
  uint64_t hash = 0xcbf29ce484222325;
  const bool whole = res.stream([&](const char* data, size_t size) {
    bytes += static_cast<int64_t>(size);
    for (size_t i = 0; i < size; ++i) {
      lineEnds += data[i] == '\n';
      hash = (hash ^ static_cast<unsigned char>(data[i])) * 0x100000001b3;
    }
    return true;
  });
  if (!whole) fail(target + ": the stream was cut short");
  const double seconds = secondsSince(start);
  std::printf("  %-62s %7.2f s  %8.1f MiB  peak %6.1f MiB (%.1f after opening)%s\n", target.c_str(),
              seconds, bytes / 1048576.0, peakMiB(), openedPeak,
              target == kGeneralLedgerAll
                  ? fmt::format("  {} lines  fnv {:016x}", lineEnds - 1, hash).c_str()
                  : "");
  std::fflush(stdout);
  app.Close();
}

// Runs measure() in a child process and waits for it.
void measureApart(const std::string& book, const std::string& target) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    measure(book, target);
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(target + ": the child failed");
}

}  // namespace
}  // namespace tallyfox::bench

int main(int argc, char** argv) {
  using tallyfox::bench::fail;
  using tallyfox::bench::kGeneralLedgerAll;
  using tallyfox::bench::kYearEnd;
  using tallyfox::bench::measureApart;
  namespace fs = std::filesystem;
  int first = 1;
  const std::string only = argc > 1 && argv[1][0] == '-' ? argv[first++] : "";
  if (argc <= first) fail("usage: tallyfox_bench_export [--general-ledger|--year-end] <book>...");
  tallyfox::testutil::TempDir dir;
  // The application records opened books in the user's configuration folder; keep it here.
  ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  for (int i = first; i < argc; ++i) {
    const std::string copy = dir.file(fmt::format("book{}.db", i));
    std::error_code ec;
    fs::copy_file(argv[i], copy, ec);
    if (ec) fail(fmt::format("copy {}: {}", argv[i], ec.message()));
    std::printf("%s (%.0f MiB):\n", argv[i], fs::file_size(copy) / 1048576.0);
    if (only != "--year-end") measureApart(copy, kGeneralLedgerAll);
    if (only != "--general-ledger") measureApart(copy, kYearEnd);
    fs::remove(copy);
  }
  return 0;
}
