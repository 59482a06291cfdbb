/*
 * Writes timestamped lines to stderr or stdout, building each whole line first and then writing it
 * with one fwrite and a flush.
 */
#include "util/log.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tallyfox::util {

std::string logPrefix() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // "YYYY/MM/DD HH:MM:SS " is 20 characters plus the terminator.
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S ", &local);
  return buf;
}

namespace {

// One fwrite per line so lines from different threads never interleave.
void writeLine(std::FILE* out, std::string_view prefix, std::string_view message) {
  std::string line = logPrefix();
  line += prefix;
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out);
  // The flush matters for fatal, because _Exit ends the process without flushing stdio buffers.
  std::fflush(out);
}

}  // namespace

void log(std::string_view message) { writeLine(stderr, "", message); }
void warn(std::string_view message) { writeLine(stderr, "warning: ", message); }
void logOut(std::string_view message) { writeLine(stdout, "", message); }

void fatal(std::string_view message) {
  writeLine(stderr, "", message);
  std::_Exit(1);
}

}  // namespace tallyfox::util
