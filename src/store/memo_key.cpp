#include "store/memo_key.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "util/log.h"
#include "util/unicode.h"

namespace tallyfox::store {
namespace {

constexpr std::string_view kOrigCoName = "ORIG CO NAME:";
constexpr std::string_view kOrigId = "ORIG ID:";
constexpr std::string_view kCoEntryDescr = "CO ENTRY DESCR:";
constexpr std::string_view kSec = "SEC:";
constexpr std::string_view kAchSeparator = "|";

// Tested in this order; at most one is removed.
constexpr std::array<std::string_view, 10> kProcessorPrefixes = {
    "SQ *", "SQ*", "TST*", "TST *", "SP *", "SP*", "PAYPAL *", "PAYPAL*", "PP*", "PP *"};

// The patterns are ASCII and every match starts and ends at an ASCII byte or the end of the
// text, so matching bytes gives the same result as matching characters on valid UTF-8, and
// lets "." step over bytes that are not valid UTF-8 instead of refusing to match.
RE2::Options byteOptions() {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  return options;
}

// Compiled once, on first use; afterwards only read, so any thread may match with them.
struct MemoPatterns {
  MemoPatterns()
      : trailingDate(R"(\s+\d{2}/\d{2}.*$)", byteOptions()),
        datePattern(R"(\s*\d{2}/\d{2}(?:/\d{2,4})?\s*)", byteOptions()),
        trailingNoise(R"(\s+#?\d{4,}[\w*-]*$)", byteOptions()),
        multiSpace(R"(\s{2,})", byteOptions()),
        storeNumber(R"(\s*#\s*\d{3,}\s*$)", byteOptions()) {
    for (const RE2* re : {&trailingDate, &datePattern, &trailingNoise, &multiSpace, &storeNumber}) {
      if (!re->ok()) util::fatal("memo pattern " + re->pattern() + ": " + re->error());
    }
  }

  RE2 trailingDate;
  RE2 datePattern;
  RE2 trailingNoise;
  RE2 multiSpace;
  RE2 storeNumber;
};

const MemoPatterns& patterns() {
  static const MemoPatterns kPatterns;
  return kPatterns;
}

// Every non-overlapping match, left to right, replaced by `with` (no match can be empty).
std::string replaceAll(std::string text, const RE2& re, std::string_view with) {
  RE2::GlobalReplace(&text, re, re2::StringPiece(with.data(), with.size()));
  return text;
}

std::string trimmed(std::string_view text) { return std::string(util::trimSpace(text)); }

// The text before and the text after the first `marker`, when there is one.
std::optional<std::pair<std::string_view, std::string_view>> splitAt(std::string_view text,
                                                                     std::string_view marker) {
  const auto at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  return std::pair(text.substr(0, at), text.substr(at + marker.size()));
}

// The originator name and the entry description of an ACH block, joined; nothing when the
// memo has no originator marker or neither part is closed by its end marker.
std::optional<std::string> achKey(std::string_view memo) {
  const auto name = splitAt(memo, kOrigCoName);
  if (!name) return std::nullopt;
  std::vector<std::string_view> parts;
  if (const auto id = splitAt(name->second, kOrigId)) parts.push_back(util::trimSpace(id->first));
  if (const auto descr = splitAt(memo, kCoEntryDescr)) {
    if (const auto sec = splitAt(descr->second, kSec)) parts.push_back(util::trimSpace(sec->first));
  }
  if (parts.empty()) return std::nullopt;
  return fmt::format("{}", fmt::join(parts, kAchSeparator));
}

std::string withoutProcessorPrefix(std::string_view text) {
  for (const auto prefix : kProcessorPrefixes) {
    if (text.starts_with(prefix)) return trimmed(text.substr(prefix.size()));
  }
  return std::string(text);
}

// The first "*" after the start splits the vendor from what follows: a lone reference word
// with a digit (an order number) is dropped, anything else is kept as further words.
std::string splitAtStar(std::string_view text) {
  const auto star = text.find('*');
  if (star == std::string_view::npos || star == 0) return std::string(text);
  const std::string_view before = util::trimSpace(text.substr(0, star));
  const std::string_view after = util::trimSpace(text.substr(star + 1));
  if (after.empty() || (!after.contains(' ') && containsDigit(after))) return std::string(before);
  return fmt::format("{} {}", before, after);
}

}  // namespace

std::string NormalizeMemo(std::string_view memo) {
  if (auto key = achKey(memo)) return std::move(*key);
  // A trailing date holds a "/": most memos have none and need no regex search.
  if (!memo.contains('/')) return trimmed(memo);
  return trimmed(replaceAll(std::string(memo), patterns().trailingDate, ""));
}

std::string VendorKey(std::string_view memo) {
  const auto& re = patterns();
  const std::string upper = util::toUpper(util::trimSpace(memo));
  if (upper.empty()) return upper;
  // Markers are found after upper-casing, but the ACH parts come from the memo as given.
  if (upper.contains(kOrigCoName)) return util::toUpper(NormalizeMemo(memo));
  std::string key = trimmed(replaceAll(upper, re.trailingDate, ""));
  key = splitAtStar(withoutProcessorPrefix(key));
  key = replaceAll(std::move(key), re.storeNumber, "");
  key = replaceAll(std::move(key), re.trailingNoise, "");
  key = trimmed(replaceAll(std::move(key), re.datePattern, " "));
  key = replaceAll(std::move(key), re.multiSpace, " ");
  return key.empty() ? upper : key;
}

std::string smartGroupKey(std::string_view memo) {
  const auto& re = patterns();
  if (memo.contains(kOrigCoName)) return NormalizeMemo(memo);
  // Dates go first, so a number before a final date is no longer at the end and stays.
  std::string key = replaceAll(std::string(memo), re.datePattern, " ");
  key = trimmed(replaceAll(std::move(key), re.trailingNoise, ""));
  key = replaceAll(std::move(key), re.multiSpace, " ");
  return key.empty() ? std::string(memo) : key;
}

bool containsDigit(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace tallyfox::store
