// Memo keys: the normalized memo, the vendor key and the smart-batch group key.
#pragma once

#include <string>
#include <string_view>

namespace tallyfox::store {

// All of these are pure functions of their argument, safe to call from any thread at once.
// Texts are UTF-8; a byte that is not valid UTF-8 never makes them fail.

// The key of a rule, a history suggestion and an import match: an ACH block reduced to
// "originator|entry description", else the memo without a trailing " MM/DD..." date, trimmed.
// Letter case is kept.
std::string NormalizeMemo(std::string_view memo);

// An upper-case key that drops processor prefixes, reference numbers after a "*", store
// numbers, trailing numeric noise and dates, so that memos of one vendor meet. Empty when the
// trimmed memo is empty; an ACH block gives its normalized memo upper-cased.
std::string VendorKey(std::string_view memo);

// The key under which the smart batch screen groups memos: dates and trailing numeric noise
// removed, white-space runs collapsed, letter case kept. A memo that would key to nothing
// (such as a blank one) is its own key.
std::string smartGroupKey(std::string_view memo);

// True when `text` holds an ASCII digit 0-9.
bool containsDigit(std::string_view text);

}  // namespace tallyfox::store
