// Fuzz target: the memo keys (normalized memo, vendor key, smart-batch group key) and the
// vendor-key tokens, over any bytes as a memo.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/fuzzy.h"
#include "store/memo_key.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallyfox::store;
  std::string_view memo(reinterpret_cast<const char*>(data), size);
  std::string normalized = NormalizeMemo(memo);
  std::string vendor = VendorKey(memo);
  std::string group = smartGroupKey(memo);
  (void)containsDigit(memo);
  TokenSet memoTokens = Tokenize(memo);
  TokenSet vendorTokens = Tokenize(vendor);
  // Scores are fractions: a value outside [0, 1] is a fault in the measure.
  for (double score : {TokenJaccard(memoTokens, vendorTokens), ContainmentScore(memo, normalized),
                       ContainmentScore(vendor, group)}) {
    if (!(score >= 0.0 && score <= 1.0)) __builtin_trap();
  }
  return 0;
}
