// Single-byte character sets converted to UTF-8, for statement files that declare one.
#pragma once

#include <string>
#include <string_view>

namespace tallyfox::util {

// `text` read as Windows-1252 and written as UTF-8. Its five unassigned bytes (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the C1 control of the same number, as ISO-8859-1 reads them, so
// every input converts; ASCII stays as it is.
std::string windows1252ToUTF8(std::string_view text);

// Appends the UTF-8 bytes of `code`, which must be a Unicode scalar value.
void appendUTF8(std::string& out, char32_t code);

}  // namespace tallyfox::util
