/*
 * Converts Windows-1252 text to UTF-8. Each input byte becomes one code point: bytes 0x80-0x9F are
 * looked up in kHighControls, and all other bytes are taken as their own value. appendUTF8 then
 * writes that code point in one to four bytes.
 */
#include "util/charset.h"

#include <cstdint>

namespace tallyfox::util {
namespace {

// The code points of bytes 0x80-0x9F; zero marks the unassigned ones, read as Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

void appendUTF8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
  }
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  // For U+00E9, the two-byte branch writes 0xC0|(0xE9>>6) = 0xC3, and this shared last byte is
  // 0x80|0x29 = 0xA9.
  out += static_cast<char>(0x80 | (code & 0x3F));
}

std::string windows1252ToUTF8(std::string_view text) {
  std::string out;
  // A lower bound only: ASCII keeps one byte, and every other byte grows to two or three.
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    char32_t code = byte;
    // Byte 0x93 reads entry 0x13. A zero entry falls through to the byte's own value, as do bytes
    // 0xA0-0xFF.
    if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0)
      code = kHighControls[byte - 0x80];
    appendUTF8(out, code);
  }
  return out;
}

}  // namespace tallyfox::util
