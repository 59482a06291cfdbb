// Text helpers for statement cells and messages: Unicode-aware trimming and quoting.
#pragma once

#include <string>
#include <string_view>

namespace tallyfox::csvparse {

// `text` without leading and trailing Unicode white space (the White_Space property: tab, line
// feed, vertical tab, form feed, carriage return, space, U+0085, U+00A0 and the other space
// separators). Invalid UTF-8 is never trimmed. The view points into `text`.
std::string_view trimSpace(std::string_view text);

// `text` in double quotes for messages: quotes and backslashes escaped, control and other
// unprintable characters written as \n, \t, \xhh, \uhhhh or \Uhhhhhhhh, invalid UTF-8 bytes as
// \xhh; printable characters, non-ASCII ones included, stay as they are.
std::string quote(std::string_view text);

}  // namespace tallyfox::csvparse
