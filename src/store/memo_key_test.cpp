/*
 * Checks the three memo keys against worked cases and edge cases, and checks properties that must
 * hold for every memo in a fixture file of bank memos. Each KeyCase pairs one memo with its
 * expected normalized, vendor and group keys, and expectKeys compares all three in one call.
 * WorkedExamples also checks how Tokenize splits each vendor key. The fixture test reads memos.txt
 * under TALLYFOX_FIXTURES_DIR, skipping lines that start with '#', and asserts key properties
 * rather than exact values.
 */
#include "store/memo_key.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "store/fuzzy.h"
#include "util/unicode.h"

namespace tallyfox::store {
namespace {

// One memo and its three expected keys; name is passed to SCOPED_TRACE so a failing expectation
// says which case it came from.
struct KeyCase {
  const char* name;
  std::string memo;
  std::string normalized;
  std::string vendor;
  std::string group;
};

// EXPECT rather than ASSERT, so all three keys are compared and reported even when the first one
// differs.
void expectKeys(const KeyCase& c) {
  EXPECT_EQ(NormalizeMemo(c.memo), c.normalized);
  EXPECT_EQ(VendorKey(c.memo), c.vendor);
  EXPECT_EQ(smartGroupKey(c.memo), c.group);
}

// Traced example: for "SQ *BLUE BOTTLE COFFEE 03/14", NormalizeMemo drops the trailing " 03/14",
// VendorKey also drops the "SQ *" prefix, and smartGroupKey turns " 03/14" into a blank and trims
// it, so it keeps the prefix.
TEST(MemoKeys, WorkedExamples) {
  struct Case {
    KeyCase keys;
    // The tokens expected from Tokenize(VendorKey(memo)); the ACH case expects "PAYROLL|PAYROLL"
    // to stay one token.
    TokenSet vendorTokens;
  };
  // Traced example: "GOOGLE *YOUTUBE 6150" has words after the star, so splitAtStar keeps them,
  // and trailingNoise then removes " 6150". In "AMAZON MKTPL*2K4LM9", the text after the star is
  // one word with a digit, so it is dropped.
  const Case kCases[] = {
      {{"processor prefix and date", "SQ *BLUE BOTTLE COFFEE 03/14", "SQ *BLUE BOTTLE COFFEE",
        "BLUE BOTTLE COFFEE", "SQ *BLUE BOTTLE COFFEE"},
       {"BLUE", "BOTTLE", "COFFEE"}},
      {{"order number after star", "AMAZON MKTPL*2K4LM9", "AMAZON MKTPL*2K4LM9", "AMAZON MKTPL",
        "AMAZON MKTPL*2K4LM9"},
       {"AMAZON", "MKTPL"}},
      {{"star as word break", "GOOGLE *YOUTUBE 6150", "GOOGLE *YOUTUBE 6150", "GOOGLE YOUTUBE",
        "GOOGLE *YOUTUBE"},
       {"GOOGLE", "YOUTUBE"}},
      {{"store number", "Home Depot #0412", "Home Depot #0412", "HOME DEPOT", "Home Depot"},
       {"HOME", "DEPOT"}},
      {{"number before a final date", "Shell Oil 5000 03/15", "Shell Oil 5000", "SHELL OIL",
        "Shell Oil 5000"},
       {"SHELL", "OIL"}},
      {{"full date and trailing number", "PAYPAL *SPOTIFY  03/01/24 1000", "PAYPAL *SPOTIFY",
        "SPOTIFY", "PAYPAL *SPOTIFY"},
       {"SPOTIFY"}},
      {{"ACH block", "ORIG CO NAME:ACME PAYROLL ORIG ID:9000 CO ENTRY DESCR:PAYROLL SEC:CCD",
        "ACME PAYROLL|PAYROLL", "ACME PAYROLL|PAYROLL", "ACME PAYROLL|PAYROLL"},
       {"ACME", "PAYROLL|PAYROLL"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keys.name);
    expectKeys(c.keys);
    // Tokenizes the vendor key as it is computed, not the expected string, so this line checks
    // VendorKey and Tokenize together.
    EXPECT_EQ(Tokenize(VendorKey(c.keys.memo)), c.vendorTokens);
  }
}

// Each case pins one branch of the key code. For example, in "ACME 12345 67890" trailingNoise must
// end at the end of the text and cannot cross the blank, so only " 67890" goes. "ORIG CO NAME:
// ORIG ID:9" has an originator that trims to nothing but is still one part, so every key is empty.
TEST(MemoKeys, Edges) {
  // Traced example: for "…CA           12/22GITHUB 04", trailingDate removes everything from the
  // blanks onward. datePattern instead replaces only the blanks and "12/22" with one blank, and
  // "04" is too short to count as trailing noise. The lower-case ACH case shows that the markers
  // are found case-sensitively except in VendorKey, which upper-cases the text first.
  const KeyCase kCases[] = {
      {"empty memo", "", "", "", ""},
      {"blank memo keys its own group", " \t\u00A0\u3000 ", "", "", " \t\u00A0\u3000 "},
      {"prefix alone falls back to the memo", "SQ *", "SQ *", "SQ *", "SQ *"},
      {"only the first prefix goes", "SQ *TST* TACOS", "SQ *TST* TACOS", "TST TACOS",
       "SQ *TST* TACOS"},
      {"prefix without a blank", "TST* SWEETGREEN 041 NEW YORK NY",
       "TST* SWEETGREEN 041 NEW YORK NY", "SWEETGREEN 041 NEW YORK NY",
       "TST* SWEETGREEN 041 NEW YORK NY"},
      {"leading star is no separator", "*FOO 123", "*FOO 123", "*FOO 123", "*FOO 123"},
      {"star after spaces", "UBER   *TRIP", "UBER   *TRIP", "UBER TRIP", "UBER *TRIP"},
      {"words after star kept", "LYFT *RIDE SUN 8PM", "LYFT *RIDE SUN 8PM", "LYFT RIDE SUN 8PM",
       "LYFT *RIDE SUN 8PM"},
      {"reference with digits after star", "AMZN Mktp US*2K4AB1CD0", "AMZN Mktp US*2K4AB1CD0",
       "AMZN MKTP US", "AMZN Mktp US*2K4AB1CD0"},
      {"noise only at the very end", "Chevron 6500 San Jose", "Chevron 6500 San Jose",
       "CHEVRON 6500 SAN JOSE", "Chevron 6500 San Jose"},
      {"trailing noise goes in one pass", "ACME 12345 67890", "ACME 12345 67890", "ACME 12345",
       "ACME 12345"},
      {"store number with slash in name", "CVS/PHARMACY #09876", "CVS/PHARMACY #09876",
       "CVS/PHARMACY", "CVS/PHARMACY"},
      {"card number before a date", "Payment to Chase card ending in 1234 10/02",
       "Payment to Chase card ending in 1234", "PAYMENT TO CHASE CARD ENDING IN",
       "Payment to Chase card ending in 1234"},
      {"date not after white space", "03/14 COFFEE", "03/14 COFFEE", "COFFEE", "COFFEE"},
      {"date inside a word run", "GITHUB 041287430274 CA           12/22GITHUB 04",
       "GITHUB 041287430274 CA", "GITHUB 041287430274 CA", "GITHUB 041287430274 CA GITHUB 04"},
      {"full date in the middle", "PAYROLL 01/15/2024 ACME", "PAYROLL", "PAYROLL", "PAYROLL ACME"},
      {"dot stops at a newline", "COFFEE 03/14\nX", "COFFEE 03/14\nX", "COFFEE X", "COFFEE X"},
      {"end of text is not before a final newline", "COFFEE 03/14\n", "COFFEE 03/14", "COFFEE",
       "COFFEE"},
      {"pattern white space is ASCII only", "TEA\u00A003/14 COFFEE\v03/15",
       "TEA\u00A003/14 COFFEE\v03/15", "TEA\u00A0 COFFEE", "TEA\u00A0 COFFEE"},
      {"Unicode trimming and upper-casing", "\u00A0\u3000Straße Café 03/14\u2028", "Straße Café",
       "STRAßE CAFÉ", "Straße Café"},
      {"bytes that are not UTF-8", "CAF\xE9 03/14 \xFF", "CAF\xE9", "CAF\uFFFD", "CAF\xE9 \xFF"},
      {"ACH markers in lower case", "orig co name:acme orig id:1 co entry descr:pay sec:ccd 03/14",
       "orig co name:acme orig id:1 co entry descr:pay sec:ccd",
       "ORIG CO NAME:ACME ORIG ID:1 CO ENTRY DESCR:PAY SEC:CCD",
       "orig co name:acme orig id:1 co entry descr:pay sec:ccd"},
      {"ACH with an empty originator", "ORIG CO NAME: ORIG ID:9", "", "", ""},
      {"ACH description alone", "ORIG CO NAME:ACME CO ENTRY DESCR:RENT SEC:PPD", "RENT", "RENT",
       "RENT"},
      {"ACH without closing markers", "ORIG CO NAME:ACME 03/14", "ORIG CO NAME:ACME",
       "ORIG CO NAME:ACME", "ORIG CO NAME:ACME"},
      {"ACH block from a bank export",
       "ORIG CO NAME:gumroad.com            ORIG ID:1234567890 DESC DATE:       CO ENTRY "
       "DESCR:Gumroad   SEC:CCD    TRACE#:987654321987654 EED:112233   IND ID:ST-JAABBCCDDEEF  "
       "            IND NAME:MICHAEL CUSTOMER TRN: 1122334455TC",
       "gumroad.com|Gumroad", "GUMROAD.COM|GUMROAD", "gumroad.com|Gumroad"},
      {"ACH description glued to SEC",
       "ORIG CO NAME:CHASE CREDIT CRD       ORIG ID:1234567890 "
       "CO ENTRY DESCR:AUTOPAYBUSSEC:PPD    TRACE#:987654321987654",
       "CHASE CREDIT CRD|AUTOPAYBUS", "CHASE CREDIT CRD|AUTOPAYBUS", "CHASE CREDIT CRD|AUTOPAYBUS"},
  };
  // Each case runs under its own trace, so one failure does not hide the others.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    expectKeys(c);
  }
}

// containsDigit tests bytes against '0' to '9', so multi-byte digits from other scripts never
// count.
TEST(MemoKeys, ContainsDigit) {
  EXPECT_TRUE(containsDigit("2K4LM9"));
  EXPECT_TRUE(containsDigit("ORDER0"));
  EXPECT_FALSE(containsDigit("RETURN"));
  EXPECT_FALSE(containsDigit(""));
  EXPECT_FALSE(containsDigit("\u0663\uFF11"));  // Arabic-Indic and full-width digits are not 0-9
}

// A missing or unreadable file gives an empty list rather than an error; the size check in the
// fixture test turns that into a failure with the directory named.
std::vector<std::string> readFixtureMemos() {
  std::ifstream in(std::string(TALLYFOX_FIXTURES_DIR) + "/memos.txt");
  std::vector<std::string> memos;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with('#')) memos.push_back(line);
  }
  return memos;
}

// True when no byte has its high bit set; the keys keep case only when the memo passes this test.
bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The assertions below hold for any memo, so new fixture lines need no expected values.
TEST(MemoKeys, BankMemosKeepTheKeyInvariants) {
  const auto memos = readFixtureMemos();
  // More than 100 memos are required, so an empty or truncated fixture cannot pass trivially.
  ASSERT_GT(memos.size(), 100u) << "memos.txt not found under " << TALLYFOX_FIXTURES_DIR;
  for (const auto& memo : memos) {
    SCOPED_TRACE(memo);
    const std::string upperMemo = util::toUpper(memo);
    const std::string normalized = NormalizeMemo(memo);
    const std::string vendor = VendorKey(memo);
    const std::string group = smartGroupKey(memo);

    // Every key comes out trimmed; the checks use the same util::trimSpace that the key code uses.
    EXPECT_EQ(util::trimSpace(normalized), normalized);
    EXPECT_EQ(util::trimSpace(vendor), vendor);
    EXPECT_EQ(util::toUpper(vendor), vendor);
    // Each vendor token must be at least two bytes long, one field, and must neither start nor end
    // with one of the listed marks.
    for (const auto& token : Tokenize(vendor)) {
      EXPECT_GE(token.size(), 2u) << token;
      EXPECT_EQ(util::splitFields(token).size(), 1u) << token;
      EXPECT_EQ(std::string_view(".,;:!?*#()").find(token.front()), std::string_view::npos)
          << token;
      EXPECT_EQ(std::string_view(".,;:!?*#()").find(token.back()), std::string_view::npos) << token;
    }
    // ACH blocks take their parts from the memo as given, so the rest holds only without one.
    if (upperMemo.contains("ORIG CO NAME:")) continue;
    // The first trailing date found is the leftmost, so no other is left behind.
    EXPECT_EQ(NormalizeMemo(normalized), normalized);
    // A vendor key is empty only for a blank memo. ACH memos are skipped above because an empty
    // originator gives an empty key.
    EXPECT_EQ(vendor.empty(), util::trimSpace(memo).empty());
    // The group key is empty only for an empty memo, because a memo that keys to nothing becomes
    // its own key.
    EXPECT_EQ(group.empty(), memo.empty());
    // VendorKey upper-cases its input first, so giving it upper-cased input must not change the
    // key.
    EXPECT_EQ(VendorKey(upperMemo), vendor);
    if (isAscii(memo)) {
      // Upper-casing ASCII changes no digit, blank or mark that the patterns look at, so the
      // keys that keep letter case give the same key upper-cased.
      EXPECT_EQ(NormalizeMemo(upperMemo), util::toUpper(normalized));
      EXPECT_EQ(smartGroupKey(upperMemo), util::toUpper(group));
    }
  }
}

}  // namespace
}  // namespace tallyfox::store
