#include "store/import_transfer_words.h"

#include <utf8proc.h>

#include <array>

#include "util/unicode.h"

namespace tallyfox::store {
namespace {

constexpr std::array<std::string_view, 14> kTransferWords = {
    "PAYMENT", "PMT",       "AUTOPAY", "AUTO PAY", "EPAY",           "TRANSFER", "XFER",
    "TFR",     "THANK YOU", "CARD",    "CRD",      "ONLINE BANKING", "SAVINGS",  "CHECKING"};

bool isLetterOrDigit(utf8proc_int32_t point) {
  switch (utf8proc_category(point)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
      return true;
    default:
      return false;
  }
}

// The character that starts at byte `at` of valid UTF-8 `text`.
utf8proc_int32_t characterAt(std::string_view text, size_t at) {
  utf8proc_int32_t point = -1;
  utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                   static_cast<utf8proc_ssize_t>(text.size() - at), &point);
  return point;
}

// Whether a word ends just before byte `at`: the start, or a character that is no letter or
// digit.
bool boundaryBefore(std::string_view text, size_t at) {
  if (at == 0) return true;
  size_t start = at - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return !isLetterOrDigit(characterAt(text, start));
}

bool boundaryAt(std::string_view text, size_t at) {
  return at == text.size() || !isLetterOrDigit(characterAt(text, at));
}

bool hasWholeWord(std::string_view text, std::string_view word) {
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    if (boundaryBefore(text, at) && boundaryAt(text, at + word.size())) return true;
  }
  return false;
}

}  // namespace

bool hasTransferWord(std::string_view memo) {
  // Upper-casing also replaces invalid bytes, so the text walked is valid UTF-8.
  const std::string upper = util::toUpper(memo);
  for (const auto word : kTransferWords) {
    if (hasWholeWord(upper, word)) return true;
  }
  return false;
}

std::string fourDigitTail(std::string_view accountName) {
  const std::string_view name = util::trimSpace(accountName);
  size_t digits = 0;
  while (digits < name.size() && name[name.size() - 1 - digits] >= '0' &&
         name[name.size() - 1 - digits] <= '9')
    ++digits;
  if (digits != 4) return "";
  return std::string(name.substr(name.size() - 4));
}

}  // namespace tallyfox::store
