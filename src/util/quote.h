// Double-quoted text with backslash escapes, as messages quote names and paths.
#pragma once

#include <string>
#include <string_view>

namespace tallyfox::util {

// `text` in double quotes: quotes and backslashes escaped, control and other unprintable
// characters written as \n, \t, \xhh, \uhhhh or \Uhhhhhhhh, invalid UTF-8 bytes as \xhh;
// printable characters, non-ASCII ones included, stay as they are.
std::string quote(std::string_view text);

}  // namespace tallyfox::util
