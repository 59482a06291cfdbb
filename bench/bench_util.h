// What the benchmark drivers share: failing a run, fixed data, timing, medians, arguments.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "util/result.h"

namespace tallyfox::bench {

// Ends the run: a half-built book measures nothing.
[[noreturn]] inline void fail(const std::string& message) {
  std::fprintf(stderr, "bench: %s\n", message.c_str());
  std::exit(1);
}

inline void check(const Status& status, const char* what) {
  if (!status) fail(fmt::format("{}: {}", what, status.error().message));
}

template <class T>
T check(Result<T> result, const char* what) {
  if (!result) fail(fmt::format("{}: {}", what, result.error().message));
  return std::move(*result);
}

// A fixed sequence, so every run builds the same book.
class Sequence {
 public:
  int next(int bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(bound));
  }

 private:
  uint64_t state_ = 42;
};

inline int64_t accountId(db::Connection& conn, const char* code) {
  auto stmt = check(conn.prepare("SELECT id FROM accounts WHERE code = ?"), "prepare");
  if (!check(stmt.bindAll(code).step(), "account")) fail(fmt::format("no account {}", code));
  return stmt.int64(0);
}

// Seconds of the steady clock since `start`.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// The command-line argument at `index` as a number, or `fallback` when absent.
inline int64_t argument(int argc, char** argv, int index, int64_t fallback) {
  return argc > index ? std::stoll(argv[index]) : fallback;
}

}  // namespace tallyfox::bench
