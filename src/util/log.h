// The program's logger: local date and time prefix, stderr for the program's own lines.
#pragma once

#include <string>
#include <string_view>

namespace tallyfox::util {

// "YYYY/MM/DD HH:MM:SS " in local time, the prefix of every log line.
std::string logPrefix();

// One line on stderr.
void log(std::string_view message);
// One line on stderr starting with "warning: ".
void warn(std::string_view message);
// One line on stderr, then the process ends with status 1 at once.
[[noreturn]] void fatal(std::string_view message);
// One line on stdout (the request log), with the same prefix.
void logOut(std::string_view message);

}  // namespace tallyfox::util
