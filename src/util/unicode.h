// Unicode-aware helpers over UTF-8 text: simple upper-casing, white-space trimming and splitting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallyfox::util {

// White space is the Unicode White_Space class: the ASCII tab, newline, vertical tab, form
// feed, carriage return and space, U+0085, and the space, line and paragraph separators
// (U+00A0, U+2003, U+3000, U+2028, ...). A byte that starts no valid UTF-8 sequence counts
// as one character that is not white space; none of these functions fails on such bytes.

// Every character mapped to its simple upper-case form, one character to one ("ß" stays
// "ß"). Each byte that starts no valid UTF-8 sequence becomes U+FFFD, so the result is
// always valid UTF-8.
std::string toUpper(std::string_view text);

// Whether every byte of `text` belongs to a valid UTF-8 sequence.
bool isValidUTF8(std::string_view text);

// `text` with the ASCII letters A-Z lowered and every other byte kept: for codes such as
// currencies, never for words a user reads.
std::string asciiLower(std::string_view text);

// `text` without leading and trailing white space; a view into `text`.
std::string_view trimSpace(std::string_view text);

// The words of `text` split at runs of white space, without empty words; views into `text`.
std::vector<std::string_view> splitFields(std::string_view text);

}  // namespace tallyfox::util
