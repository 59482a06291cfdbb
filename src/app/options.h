// The command line (-addr, -db, -dev, -h) and the choice of the first book to open.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace tallyfox::app {

struct Options {
  std::string addr = "127.0.0.1:3000";  // loopback unless the user names another interface
  std::string db = "tallyfox.db";
  bool dev = false;
  bool dbSet = false;  // -db appeared on the command line, even with the default value
};

// The process ends with `status`, after writing `message` to stderr (usage included).
struct Exit {
  int status;
  std::string message;
};

// Reads the arguments after the program name: one or two dashes, "-x v" or "-x=v", a bare
// "-dev" or "-dev=<bool>"; parsing stops at the first argument that is not an option.
// -h and -help give Exit{0, usage}; an unknown option or bad value Exit{2, why + usage}.
std::variant<Options, Exit> parseOptions(const std::vector<std::string>& args);

// The usage summary with the defaults and help texts.
std::string usage();

// -db when given; else the most recent book when its file still exists; else the default.
std::string chooseBookPath(const Options& options);

// The address the browser opens: localhost for loopback or wildcard hosts, else the host.
std::string browserURL(const std::string& addr);

// Splits "host:port" ("[v6]:port", ":port"); false when there is no port.
bool splitHostPort(const std::string& addr, std::string& host, std::string& port);

}  // namespace tallyfox::app
