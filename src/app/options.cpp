/*
 * Parses command-line flags into Options, builds the usage text from the defaults of a fresh
 * Options, and turns listen addresses into host and port or a browser URL. parseOptions scans
 * arguments left to right and stops at the first that is not a flag; help and errors come back as
 * an Exit carrying the usage text for the caller to print before ending the process.
 */
#include "app/options.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include "app/recent.h"

namespace tallyfox::app {
namespace {

// Only these exact spellings count, so "yes" or "TRUE " is refused; `out` is written only on a
// match.
bool parseBool(const std::string& text, bool& out) {
  for (const char* yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == yes) return out = true, true;
  }
  for (const char* no : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == no) return out = false, true;
  }
  return false;
}

Exit badUsage(const std::string& why) { return Exit{2, why + "\n" + usage()}; }

}  // namespace

std::string usage() {
  Options defaults;
  return fmt::format(
      "Usage of tallyfox:\n"
      "  -addr string\n    \tlisten address (default \"{}\")\n"
      "  -db string\n    \tSQLite database path (default \"{}\")\n"
      "  -dev\n    \tdevelopment mode (skip browser launch)\n",
      defaults.addr, defaults.db);
}

std::variant<Options, Exit> parseOptions(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" or any argument without a leading dash ends parsing, and every argument after it
    // is left unread.
    if (arg.size() < 2 || arg[0] != '-') break;
    size_t dashes = arg[1] == '-' ? 2 : 1;
    if (dashes == 2 && arg.size() == 2) break;  // "--" ends the options
    std::string name = arg.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=')
      return badUsage("bad flag syntax: " + arg);
    std::optional<std::string> value;
    // The value is everything after the first '=', possibly empty or holding more '=': "-db=" sets
    // db to "".
    if (size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }

    if (name == "h" || name == "help") return Exit{0, usage()};
    if (name == "dev") {
      if (value && !parseBool(*value, options.dev))
        return badUsage(fmt::format("invalid boolean value \"{}\" for -dev: parse error", *value));
      if (!value) options.dev = true;
      continue;
    }
    if (name != "addr" && name != "db") return badUsage("flag provided but not defined: -" + name);
    // Without '=' the next argument is taken as the value whatever it looks like, so "-addr -dev"
    // sets addr to "-dev".
    if (!value) {
      if (i + 1 == args.size()) return badUsage("flag needs an argument: -" + name);
      value = args[++i];
    }
    if (name == "addr") {
      options.addr = *value;
    } else {
      options.db = *value;
      options.dbSet = true;
    }
  }
  return options;
}

std::string chooseBookPath(const Options& options) {
  if (options.dbSet) return options.db;
  auto recent = LoadRecent();
  struct stat info;
  if (recent && !recent->empty() && ::stat(recent->front().path.c_str(), &info) == 0)
    return recent->front().path;
  return options.db;
}

bool splitHostPort(const std::string& addr, std::string& host, std::string& port) {
  // Splitting at the last colon keeps an IPv6 host whole: "[::1]:80" gives host "::1" and port
  // "80".
  size_t colon = addr.rfind(':');
  if (colon == std::string::npos) return false;
  host = addr.substr(0, colon);
  port = addr.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return true;
}

std::string browserURL(const std::string& addr) {
  std::string host, port;
  if (!splitHostPort(addr, host, port)) return "http://localhost" + addr;
  bool local = host.empty() || host == "0.0.0.0" || host == "::" || host == "localhost" ||
               host == "::1" || host.starts_with("127.");
  if (local) return "http://localhost:" + port;
  if (host.find(':') != std::string::npos) return "http://[" + host + "]:" + port;
  return "http://" + host + ":" + port;
}

}  // namespace tallyfox::app
