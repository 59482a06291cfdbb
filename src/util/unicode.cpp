/*
 * Implements the UTF-8 helpers on a single reader, readChar, which decodes one character at a byte
 * offset through utf8proc. A byte that starts no valid sequence becomes an invalid character one
 * byte long. toUpper, trimSpace, splitFields and isValidUTF8 each walk the text with it, advancing
 * by each character's size, so a bad byte never halts a scan and never merges with its neighbours.
 * isSpace and simpleUpper classify and map the decoded code points, while asciiLower works byte by
 * byte.
 */
#include "util/unicode.h"

#include <utf8proc.h>

#include <cstddef>

namespace tallyfox::util {
namespace {

// U+FFFD in UTF-8, appended once for every invalid byte.
constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";
constexpr char32_t kSharpS = 0xDF;
constexpr char32_t kNextLine = 0x85;

// One character read from UTF-8 text. A byte that starts no valid sequence reads as an
// invalid character one byte long, so a scan always moves on.
struct Char {
  char32_t code = 0;
  std::size_t size = 1;
  bool valid = false;
};

// Requires at < text.size(). ASCII is decoded without utf8proc. For example, "\xC0\x80" is an
// overlong sequence that utf8proc_iterate rejects, so each of its two bytes reads as a separate
// invalid character.
Char readChar(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return {byte, 1, true};
  utf8proc_int32_t code = 0;
  const auto size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                                     static_cast<utf8proc_ssize_t>(text.size() - at), &code);
  // A negative length from utf8proc_iterate means an invalid, truncated, overlong, surrogate or
  // out-of-range sequence, and the default Char steps over a single byte.
  if (size <= 0) return {};
  return {static_cast<char32_t>(code), static_cast<std::size_t>(size), true};
}

bool isSpace(Char c) {
  if (!c.valid) return false;
  // ASCII white space is the space and the codes 9 to 13, tab through carriage return.
  if (c.code < 0x80) return c.code == ' ' || (c.code >= '\t' && c.code <= '\r');
  // U+0085 is white space, but its category is not a separator, so it is checked by itself.
  if (c.code == kNextLine) return true;
  // Any other code point counts as white space only when its category is space, line or paragraph
  // separator, as for U+00A0, U+2028 and U+2029.
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c.code))) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

// Maps one code point to exactly one, so the output never gains characters. ASCII skips the
// utf8proc lookup.
char32_t simpleUpper(char32_t code) {
  if (code < 0x80) return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
  // utf8proc maps "ß" to "ẞ", but "ß" has no simple upper-case mapping and stays itself.
  if (code == kSharpS) return code;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(code)));
}

// utf8proc_encode_char returns the number of bytes written, from 1 to 4 for a valid code point.
void appendChar(std::string& out, char32_t code) {
  utf8proc_uint8_t bytes[4];
  const auto size = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

}  // namespace

std::string toUpper(std::string_view text) {
  std::string out;
  // This is only a guess: upper-case forms may take more or fewer bytes, and each bad byte grows
  // to three.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Char c = readChar(text, at);
    if (c.valid) {
      appendChar(out, simpleUpper(c.code));
    } else {
      out += kReplacementChar;
    }
    at += c.size;
  }
  return out;
}

std::string_view trimSpace(std::string_view text) {
  // begin stays at text.size() until the first non-space character is seen. end is the byte just
  // past the last non-space character. For "  a b\t", begin is 2 and end is 5, giving "a b".
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Char c = readChar(text, at);
    if (!isSpace(c)) {
      if (begin == text.size()) begin = at;
      end = at + c.size;
    }
    at += c.size;
  }
  // Empty or all-space text leaves begin >= end, and the result is an empty view.
  if (begin >= end) return {};
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  // npos means the scan is between words. Otherwise start holds the first byte of the current
  // word.
  std::size_t start = std::string_view::npos;
  for (std::size_t at = 0; at < text.size();) {
    const Char c = readChar(text, at);
    if (isSpace(c)) {
      if (start != std::string_view::npos) fields.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
    at += c.size;
  }
  // A word that runs to the end has no white space after it, so it is closed here.
  if (start != std::string_view::npos) fields.push_back(text.substr(start));
  return fields;
}

std::string asciiLower(std::string_view text) {
  // Bytes of multi-byte sequences are all 0x80 or above, so they pass through unchanged.
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// Stops at the first byte that starts no valid sequence. Empty text is valid.
bool isValidUTF8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Char c = readChar(text, at);
    if (!c.valid) return false;
    at += c.size;
  }
  return true;
}

}  // namespace tallyfox::util
