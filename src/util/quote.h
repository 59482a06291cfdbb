// Double-quoted text with backslash escapes, as messages quote names and paths.
#pragma once

#include <string>
#include <string_view>

namespace tallyfox::util {

// "a\"b" for a"b: quotes, backslashes and control characters escaped; other bytes kept.
std::string quote(std::string_view text);

}  // namespace tallyfox::util
