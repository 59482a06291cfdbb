/*
 * Table tests for the share, percent and payout checks of the import line builders. Each case
 * names itself through SCOPED_TRACE so a failure shows which row of the table broke, and the share
 * test also checks that the shares always add back up to the amount.
 */
#include "store/import_lines.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

namespace tallyfox::store {
namespace {

using model::RuleSplitItem;

// Items get consecutive account ids starting at 40 and empty names; only the percents matter to
// the functions tested here.
std::vector<RuleSplitItem> items(std::initializer_list<int64_t> percents) {
  std::vector<RuleSplitItem> out;
  int64_t account = 40;
  for (int64_t percent : percents) out.push_back({account++, "", percent});
  return out;
}

TEST(SplitShares, TruncateAndGiveTheRemainderToTheFirstItem) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* name;
    int64_t magnitude;
    std::vector<RuleSplitItem> items;
    std::vector<int64_t> shares;
  };
  // Thirds: 100 x 3333 / 10000 truncates to 33 for each item, and the 1 left over makes the first
  // 34. Largest amount: the 128-bit product keeps INT64_MAX x 5000 from overflowing, so each share
  // truncates to INT64_MAX / 2 and the first takes the remainder.
  const Case kCases[] = {
      {"10001 at 60/40", 10001, items({6000, 4000}), {6001, 4000}},
      {"1 cent", 1, items({6000, 4000}), {1, 0}},
      {"thirds", 100, items({3333, 3333, 3334}), {34, 33, 33}},
      {"percents short of the whole", 10000, items({3000, 2000}), {8000, 2000}},
      {"all zero", 500, items({0, 0}), {500, 0}},
      {"one item", 777, items({10000}), {777}},
      {"largest amount", kMax, items({5000, 5000}), {kMax - kMax / 2, kMax / 2}},
      {"zero amount", 0, items({6000, 4000}), {0, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto shares = splitShares(c.magnitude, c.items);
    EXPECT_EQ(shares, c.shares);
    // The sum check holds in every case, including all-zero percents, where the first item takes
    // the whole amount.
    EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), int64_t{0}), c.magnitude);
  }
}

TEST(SplitPercentsUsable, RefusesNegativeSharesAndMoreThanTheWhole) {
  struct Case {
    const char* name;
    std::vector<RuleSplitItem> items;
    bool usable;
  };
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // The overflow cases are refused at their first item, since INT64_MAX already exceeds the whole
  // 10000.
  const Case kCases[] = {
      {"whole", items({6000, 4000}), true},
      {"short of the whole", items({2500}), true},
      {"zero percents", items({0, 10000, 0}), true},
      {"one over", items({6000, 4001}), false},
      {"negative", items({11000, -1000}), false},
      {"negative first", items({-1, 5000}), false},
      {"sum would overflow", items({kMax, kMax}), false},
      {"one huge", items({kMax}), false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitPercentsUsable(c.items), c.usable);
  }
}

TEST(CheckPayoutBalance, PassesOnlyRowsWhoseLinesBalance) {
  struct Case {
    const char* name;
    int64_t net, gross, fee;
    const char* error;  // empty: passes
  };
  // "extremes" is refused by the sign check before any subtraction; in "difference beyond 64
  // bits", -INT64_MAX - INT64_MAX does not fit in 64 bits but is compared in 128 bits, so it
  // reports a mismatch.
  const Case kCases[] = {
      {"charge", 9680, 10000, 320, ""},
      {"charge without fee", 5000, 5000, 0, ""},
      {"refund", -6500, -5000, 1500, ""},
      {"net 0 is left to the database", 0, 300, 300, ""},
      {"gross 0 is left to the database", -15, 0, 15, ""},
      {"negative fee", 10320, 10000, -320, "payout fee -320 is negative"},
      {"net not gross minus fee", 9000, 10000, 320,
       "payout net 9000 is not gross 10000 minus fee 320"},
      {"signs differ", -100, 200, 300, "payout net -100 and gross 200 have different signs"},
      {"extremes", std::numeric_limits<int64_t>::max(), -std::numeric_limits<int64_t>::max(), 5,
       "payout net 9223372036854775807 and gross -9223372036854775807 have different signs"},
      {"difference beyond 64 bits", -std::numeric_limits<int64_t>::max(),
       -std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
       "payout net -9223372036854775807 is not gross -9223372036854775807 minus fee "
       "9223372036854775807"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    model::ImportCommitRow row{.amount = c.net, .gross = c.gross, .fee = c.fee};
    auto checked = checkPayoutBalance(row);
    // A passing row yields an empty string, so every case compares one message.
    EXPECT_EQ(checked ? "" : checked.error().message, c.error);
  }
}

}  // namespace
}  // namespace tallyfox::store
