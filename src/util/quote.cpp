/*
 * Quotes text for messages. quote walks the text one UTF-8 code point at a time with decodeAt:
 * printable characters keep their original bytes, quote and backslash get a backslash, and every
 * other code point goes to appendEscaped. A byte that does not start valid UTF-8 is written as
 * \xhh, and the walk resumes at the next byte.
 */
#include "util/quote.h"

#include <fmt/format.h>
#include <utf8proc.h>

#include <cstdint>
#include <utility>

namespace tallyfox::util {
namespace {

// The code point starting at `text[pos]` and its length in bytes; length 0 for invalid UTF-8.
struct Decoded {
  int32_t point = 0;
  size_t length = 0;
};

Decoded decodeAt(std::string_view text, size_t pos) {
  utf8proc_int32_t point = 0;
  auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos);
  utf8proc_ssize_t length = utf8proc_iterate(bytes, utf8proc_ssize_t(text.size() - pos), &point);
  // utf8proc_iterate returns a negative code for an invalid or truncated sequence, which becomes
  // length 0 here.
  if (length <= 0) return {};
  return {point, size_t(length)};
}

// Letters, marks, numbers, punctuation, symbols and the ASCII space.
bool isPrintable(int32_t point) {
  if (point == ' ') return true;
  auto category = utf8proc_category(point);
  return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_SO;
}

// Control characters with a one-letter escape.
constexpr std::pair<int32_t, std::string_view> kShortEscapes[] = {
    {'\a', "\\a"}, {'\b', "\\b"}, {'\f', "\\f"}, {'\n', "\\n"},
    {'\r', "\\r"}, {'\t', "\\t"}, {'\v', "\\v"},
};

void appendEscaped(std::string& out, int32_t point) {
  // The short escapes are tried first, so a tab gives \t rather than \x09.
  for (const auto& [character, escape] : kShortEscapes) {
    if (point == character) {
      out += escape;
      return;
    }
  }
  if (point < 0x80) {
    out += fmt::format("\\x{:02x}", point);
  } else if (point < 0x10000) {
    out += fmt::format("\\u{:04x}", point);
  } else {
    out += fmt::format("\\U{:08x}", point);
  }
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out = "\"";
  for (size_t pos = 0; pos < text.size();) {
    Decoded d = decodeAt(text, pos);
    // For "a\xFF\xC3", 0xFF is invalid, and 0xC3 starts a sequence cut off by the end of the text,
    // so both become \x escapes.
    if (d.length == 0) {
      out += fmt::format("\\x{:02x}", uint8_t(text[pos]));
      ++pos;
      continue;
    }
    // This is checked before isPrintable, which would keep these two characters as punctuation.
    if (d.point == '"' || d.point == '\\') {
      out += '\\';
      out += char(d.point);
    } else if (isPrintable(d.point)) {
      out.append(text.substr(pos, d.length));
    } else {
      appendEscaped(out, d.point);
    }
    pos += d.length;
  }
  out += '"';
  return out;
}

}  // namespace tallyfox::util
