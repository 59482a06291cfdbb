/*
 * Checks RecurringFinder, which takes transaction rows one at a time through add() and reports
 * recurring groups through found(), each with a normalized memo, a frequency, a confidence, dates,
 * a count, an average amount and the account of its last row. The cases pin down the median
 * helper, the gap bands that pick a frequency, the confidence cut, how the average is signed and
 * kept from overflowing, and the byte order groups come out in. They also check that neither the
 * order rows arrive in nor entries removed with remove() and added again change what a fresh
 * finder would report. Most comparisons render found() as JSON text so every field is checked at
 * once.
 */
#include "store/recurring_finder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

namespace tallyfox::store {
namespace {

using model::RecurringTransaction;

// Feeds the rows to a new finder in the order given, so a test controls arrival order; found() is
// read only after the last add.
std::vector<RecurringTransaction> findRecurring(const std::vector<TransactionRow>& history) {
  RecurringFinder finder;
  for (const auto& row : history) finder.add(row);
  return finder.found();
}

// Expense rows of one memo, a debit of `amount` on each date; they borrow `dates`.
std::vector<TransactionRow> expenseRows(const std::vector<std::string>& dates,
                                        int64_t amount = 1000) {
  std::vector<TransactionRow> rows;
  // Field order is memo, date, debit, credit, account name and account type; every row here has
  // memo RENT on account Rent, so all rows fall into one group.
  for (const auto& date : dates) rows.push_back({"RENT", date, amount, 0, "Rent", "expense"});
  return rows;
}

// An empty list gives 0; otherwise the values are ordered first, so {4, 1, 3, 2} becomes 1, 2, 3,
// 4 and gives (2 + 3) / 2 = 2.5.
TEST(ForecastMedian, MiddleOrMeanOfTheMiddlePair) {
  struct Case {
    std::vector<double> values;
    double median;
  };
  const Case kCases[] = {
      {{}, 0}, {{3}, 3}, {{3, 1}, 2}, {{5, 1, 3}, 3}, {{4, 1, 3, 2}, 2.5}, {{31, 29}, 30},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    EXPECT_DOUBLE_EQ(medianFloat(c.values), c.median);
  }
}

// The expected confidences fit one minus the mean distance of the gaps from their median, divided
// by that median and rounded to hundredths. Gaps 31 and 29 give 1 − 1/30 ≈ 0.97. Gaps 51 and 9
// give 1 − 21/30 = 0.3, which is kept. Gaps 171 and 29 around median 100 give 0.29, which drops
// the group.
TEST(ForecastRecurring, FrequencyBandsAndConfidence) {
  struct Case {
    const char* name;
    std::vector<std::string> dates;
    const char* frequency;  // empty: not recurring
    double confidence;
    const char* lastDate;
    const char* nextDate;
  };
  // The median gap in days between sorted dates picks the band: 5 and 9 are weekly, 9.5 is none,
  // 14 biweekly, 25.5 none, 26 and 30 monthly, 91 quarterly and 380 annual. The next date adds 7,
  // 14, 30, 90 or 365 days to the last one, so 2024-02-22 plus 30 is 2024-03-23 across the 29-day
  // February.
  const Case kCases[] = {
      {"monthly",
       {"2024-01-01", "2024-02-01", "2024-03-01"},
       "monthly",
       0.97,
       "2024-03-01",
       "2024-03-31"},
      {"two rows", {"2024-01-01", "2024-02-01"}, "", 0, "", ""},
      {"steady weeks then a gap",
       {"2024-01-01", "2024-01-08", "2024-01-15", "2024-02-14"},
       "",
       0,
       "",
       ""},
      {"median 5",
       {"2024-01-01", "2024-01-06", "2024-01-11"},
       "weekly",
       1,
       "2024-01-11",
       "2024-01-18"},
      {"median 9",
       {"2024-01-01", "2024-01-10", "2024-01-19"},
       "weekly",
       1,
       "2024-01-19",
       "2024-01-26"},
      {"median 9.5", {"2024-01-01", "2024-01-10", "2024-01-20"}, "", 0, "", ""},
      {"biweekly",
       {"2024-01-01", "2024-01-15", "2024-01-29"},
       "biweekly",
       1,
       "2024-01-29",
       "2024-02-12"},
      {"median 25.5", {"2024-01-01", "2024-01-26", "2024-02-21"}, "", 0, "", ""},
      {"median 26",
       {"2024-01-01", "2024-01-27", "2024-02-22"},
       "monthly",
       1,
       "2024-02-22",
       "2024-03-23"},
      {"quarterly",
       {"2024-01-01", "2024-04-01", "2024-07-01"},
       "quarterly",
       1,
       "2024-07-01",
       "2024-09-29"},
      {"median 380",
       {"2020-01-01", "2021-01-15", "2022-01-30"},
       "annual",
       1,
       "2022-01-30",
       "2023-01-30"},
      {"confidence exactly 0.3",
       {"2024-01-01", "2024-02-21", "2024-03-01"},
       "monthly",
       0.3,
       "2024-03-01",
       "2024-03-31"},
      {"confidence 0.29", {"2024-01-01", "2024-06-20", "2024-07-19"}, "", 0, "", ""},
      {"dates sorted first",
       {"2024-03-01", "2024-01-01", "2024-02-01"},
       "monthly",
       0.97,
       "2024-03-01",
       "2024-03-31"},
      {"an unreadable date is skipped",
       {"2024-01-01", "2024-13-01", "2024-02-01", "2024-03-01"},
       "monthly",
       0.97,
       "2024-03-01",
       "2024-03-31"},
      {"too few readable dates", {"2024-01-01", "01/02/2024", "2024-03-01"}, "", 0, "", ""},
      {"same day only", {"2024-01-01", "2024-01-01", "2024-01-01"}, "", 0, "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto found = findRecurring(expenseRows(c.dates));
    // An empty frequency marks a history that must yield no group: fewer than three readable
    // dates, a median gap between bands, all gaps zero, or a confidence under 0.3.
    if (*c.frequency == '\0') {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].normalizedMemo, "RENT");
    EXPECT_EQ(found[0].frequency, c.frequency);
    EXPECT_DOUBLE_EQ(found[0].confidence, c.confidence);
    EXPECT_EQ(found[0].lastDate, c.lastDate);
    EXPECT_EQ(found[0].nextDate, c.nextDate);
    // Occurrences counts every row of the group, the unreadable date included, so the skipped-date
    // case expects 4 although its gaps come from three dates.
    EXPECT_EQ(found[0].occurrences, static_cast<int64_t>(c.dates.size()));
  }
}

// Each row's amount is taken in its own type's direction: debit minus credit for money-out types,
// credit minus debit for money-in ones. The amounts are summed, divided by the count toward zero,
// and made negative when the last row's type is money out. Expense rows of 300 and 300 followed by
// an income row of 900 give (300 + 300 + 900) / 3 = 500. Income rows of −100, −100 and 1 give −199
// / 3 = −66.
TEST(ForecastRecurring, AverageAmountAndItsSign) {
  // Three of these add to 3 × 2^62 + 3, past the largest int64, yet the expected average is the
  // value itself, so the sum must not wrap.
  constexpr int64_t kHuge = (int64_t{1} << 62) + 1;  // a book written elsewhere
  struct Amount {
    std::string type;
    int64_t debit, credit;
  };
  struct Case {
    const char* name;
    std::vector<Amount> rows;
    int64_t average;
  };
  const Case kCases[] = {
      {"income", {{"income", 0, 5000}, {"income", 0, 5200}, {"income", 0, 4800}}, 5000},
      {"expense truncates before the sign turns",
       {{"expense", 1000, 0}, {"expense", 1000, 0}, {"expense", 1001, 0}},
       -1000},
      {"a refund lowers an outflow",
       {{"expense", 1000, 0}, {"expense", 0, 400}, {"expense", 1000, 0}},
       -533},
      {"other income is money in",
       {{"other_income", 0, 90}, {"other_income", 0, 90}, {"other_income", 0, 90}},
       90},
      {"the last row decides the sign",
       {{"expense", 300, 0}, {"expense", 300, 0}, {"income", 0, 900}},
       500},
      {"truncation is toward zero",
       {{"income", 100, 0}, {"income", 100, 0}, {"income", 0, 1}},
       -66},
      {"a liability payment is money out",
       {{"liability", 2500, 0}, {"liability", 2500, 0}, {"liability", 2500, 0}},
       -2500},
      {"amounts whose sum leaves 64 bits",
       {{"income", 0, kHuge}, {"income", 0, kHuge}, {"income", 0, kHuge}},
       kHuge},
  };
  // Monthly dates make every case a group, and a distinct account per row shows that the reported
  // name and type come from the last row.
  const char* dates[] = {"2024-01-01", "2024-02-01", "2024-03-01"};
  const char* accounts[] = {"Account 0", "Account 1", "Account 2"};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<TransactionRow> rows;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      rows.push_back(
          {"PAY", dates[i], c.rows[i].debit, c.rows[i].credit, accounts[i], c.rows[i].type});
    }
    auto found = findRecurring(rows);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].avgAmount, c.average);
    EXPECT_EQ(found[0].accountName, "Account 2");
    EXPECT_EQ(found[0].accountType, c.rows.back().type);
  }
}

// A history in the order of memo, date and entry id (byte-wise, as the book sorts): several raw
// memos share the keys "MARKET" and "ZEN GYM".
const std::vector<TransactionRow> kSortedHistory = {
    {"", "2024-01-01", 10, 0, "Misc", "expense", 1},
    {"", "2024-02-01", 10, 0, "Misc", "expense", 2},
    {"", "2024-03-01", 10, 0, "Misc", "expense", 3},
    {" MARKET 01/05", "2024-01-05", 900, 0, "Food", "expense", 8},
    {"ALPHA HOSTING", "2024-01-03", 500, 0, "Hosting", "expense", 20},
    {"ALPHA HOSTING", "2024-01-10", 500, 0, "Hosting", "expense", 14},
    {"ALPHA HOSTING", "2024-01-17", 500, 0, "Hosting", "expense", 12},
    {"ALPHA HOSTING", "2024-01-24", 500, 0, "Hosting", "expense", 15},
    {"ALPHA HOSTING", "2024-01-31", 500, 0, "Hosting", "expense", 11},
    {"ALPHA HOSTING", "2024-01-31", 700, 0, "Servers", "expense", 13},
    {"MARKET 02/05", "2024-02-05", 900, 0, "Food", "expense", 9},
    {"MARKET 03/05", "2024-03-05", 900, 0, "Food", "expense", 10},
    {"ZEN GYM 01/03", "2024-02-03", 3000, 0, "Gym A", "expense", 4},
    {"ZEN GYM 02/03", "2024-03-03", 3000, 0, "Gym A", "expense", 5},
    {"ZEN GYM 03/03", "2024-04-03", 3000, 0, "Gym B", "expense", 6},
    {"ZEN GYM 04/03 REF 9", "2024-01-03", 3000, 0, "Gym C", "expense", 7},
};

// Raw memos sort byte-wise, so the leading space puts " MARKET 01/05" before "ALPHA HOSTING", and
// MARKET comes first although its other memos sort after ALPHA. The three empty-memo rows form no
// group. ALPHA HOSTING has six rows, two of them on 2024-01-31; its average is −3200 / 6 = −533,
// and its account comes from entry 13, the later id of that date. ZEN GYM's last row is the one
// with the largest memo, which is dated earliest, while lastDate is still the latest date.
TEST(ForecastRecurring, GroupsInTheOrderOfTheirSmallestMemo) {
  auto found = findRecurring(kSortedHistory);
  ASSERT_EQ(found.size(), 3u) << "an empty key is no group";
  EXPECT_EQ(found[0].normalizedMemo, "MARKET") << "\" MARKET 01/05\" sorts first";
  EXPECT_EQ(found[1].normalizedMemo, "ALPHA HOSTING");
  EXPECT_EQ(found[1].frequency, "weekly");
  EXPECT_EQ(found[1].avgAmount, -(500 * 5 + 700) / 6);
  EXPECT_EQ(found[1].accountName, "Servers") << "the later entry of the last date";
  EXPECT_EQ(found[2].normalizedMemo, "ZEN GYM");
  EXPECT_EQ(found[2].frequency, "monthly");
  EXPECT_EQ(found[2].occurrences, 4);
  EXPECT_EQ(found[2].lastDate, "2024-04-03");
  EXPECT_EQ(found[2].accountName, "Gym C") << "the last row in history order, not by date";
}

// The found() output for the byte-sorted history is the reference. The reversed copy and twenty
// shuffles under a fixed seed must render to identical JSON, so a group's last row must be chosen
// by memo, date and entry id rather than by arrival.
TEST(ForecastRecurring, TheOrderRowsArriveInChangesNothing) {
  const std::string sorted = model::toJSON(findRecurring(kSortedHistory)).dump();
  // The last row of a group by memo, by date and by entry id differs from the last one added.
  std::vector<TransactionRow> history(kSortedHistory.rbegin(), kSortedHistory.rend());
  EXPECT_EQ(model::toJSON(findRecurring(history)).dump(), sorted) << "reversed";
  std::mt19937 random(16);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::shuffle(history.begin(), history.end(), random);
    EXPECT_EQ(model::toJSON(findRecurring(history)).dump(), sorted);
  }
}

TEST(ForecastRecurring, ManyKeysAreFoundAgainAfterTheIndexGrows) {
  // Each month adds one row to each of 500 groups, so every key is looked up again after the
  // key index has grown past it. The groups come in the byte order of their memos.
  constexpr int kShops = 500;
  std::vector<std::string> memos, dates;
  for (int month = 1; month <= 3; ++month) {
    for (int shop = 0; shop < kShops; ++shop) {
      memos.push_back(fmt::format("SHOP {} {:02}/05", shop, month));
      dates.push_back(fmt::format("2024-{:02}-05", month));
    }
  }
  std::vector<TransactionRow> history;
  for (size_t i = 0; i < memos.size(); ++i) {
    history.push_back({memos[i], dates[i], 100, 0, "Supplies", "expense"});
  }
  std::vector<std::string> keys;
  for (int shop = 0; shop < kShops; ++shop) keys.push_back(fmt::format("SHOP {}", shop));
  // Sorted byte-wise, "SHOP 10" precedes "SHOP 2", and that is the order found() must return.
  std::ranges::sort(keys);
  auto found = findRecurring(history);
  ASSERT_EQ(found.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(found[i].normalizedMemo, keys[i]);
    EXPECT_EQ(found[i].occurrences, 3);
  }
}

// Three REFUND rows credit 700 to Misc, two typed expense and one income. The reported type is the
// last row's. In each row's own direction the amounts are −700, −700 and +700, which average to
// −233.
TEST(ForecastRecurring, AccountsOfOneNameAndTwoTypesStayApart) {
  const std::vector<TransactionRow> history = {
      {"REFUND", "2024-01-01", 0, 700, "Misc", "expense"},
      {"REFUND", "2024-02-01", 0, 700, "Misc", "expense"},
      {"REFUND", "2024-03-01", 0, 700, "Misc", "income"},
  };
  auto found = findRecurring(history);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].accountType, "income");
  EXPECT_EQ(found[0].avgAmount, (-700 - 700 + 700) / 3);
}

// Entries removed and added again in any order leave the answer a finder given only the rows
// held would find: the smallest memo and the last row of a group come from the rows held, and
// removal finds an entry's rows whether they arrived in entry order or not.
TEST(ForecastRecurring, RemovedEntriesCountAsNeverAdded) {
  // Monthly memos, several accounts, some entries with two rows (a split's shares).
  constexpr int kEntries = 12000;
  std::vector<std::string> memos, dates;
  for (int i = 0; i < kEntries; ++i) {
    // Entry i goes to shop i % 300 with letter i / 300 % 4. Its month is 1 + i / 1200 and its day
    // is 1, 8, 15 or 22 by the same letter, so each shop and letter gets one row a month over ten
    // months.
    memos.push_back(fmt::format("SHOP {} {}", i % 300, "ABCD"[i / 300 % 4]));
    dates.push_back(fmt::format("2024-{:02}-{:02}", 1 + i / 1200, 1 + i / 300 % 4 * 7));
  }
  std::vector<std::vector<TransactionRow>> rowsOf(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    const int64_t amount = 100 + i % 7;
    // Every third entry, starting at 0, posts to Rent and the rest to Supplies. Every eleventh
    // entry also carries a Tax row of 5 under the same entry id, so remove() must drop both rows
    // of such an entry.
    rowsOf[i].push_back({memos[i], dates[i], amount, 0, i % 3 ? "Supplies" : "Rent", "expense", i});
    if (i % 11 == 0) rowsOf[i].push_back({memos[i], dates[i], 5, 0, "Tax", "expense", i});
  }
  // A fixed seed makes a failing round repeat exactly.
  std::mt19937 random(42);
  std::vector<bool> held(kEntries, true);
  // kept receives every row once in entry order and is then changed in place across rounds; fresh
  // below is rebuilt from scratch each round.
  RecurringFinder kept;
  for (const auto& rows : rowsOf) {
    for (const auto& row : rows) kept.add(row);
  }
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // Odd rounds change a third of the entries, so the rows added out of order pile up.
    std::vector<int64_t> changed;
    for (int64_t entry = 0; entry < kEntries; ++entry) {
      // Even rounds pick about one entry in 40, odd rounds about one in 3. An entry dropped in an
      // earlier round can be picked again, so removing an id the finder no longer holds must
      // change nothing.
      if (random() % (round % 2 ? 3 : 40) == 0) changed.push_back(entry);
    }
    // One by one and all at once.
    if (round % 3 == 0) {
      kept.remove(changed);
    } else {
      for (int64_t entry : changed) kept.remove(std::span(&entry, 1));
    }
    // Shuffling makes the re-added entries arrive out of entry order.
    std::ranges::shuffle(changed, random);
    for (int64_t entry : changed) {
      // About three in four changed entries come back; the rest stay out until a later round picks
      // them again.
      held[entry] = random() % 4 != 0;
      if (!held[entry]) continue;
      for (const auto& row : rowsOf[entry]) kept.add(row);
    }
    // The reference finder holds only the entries still held, added in entry order.
    RecurringFinder fresh;
    size_t heldRows = 0;
    for (int64_t entry = 0; entry < kEntries; ++entry) {
      if (!held[entry]) continue;
      for (const auto& row : rowsOf[entry]) fresh.add(row);
      heldRows += rowsOf[entry].size();
    }
    // size() counts rows, not entries, so a two-row entry counts twice.
    EXPECT_EQ(kept.size(), heldRows);
    const auto expected = fresh.found();
    // This guards against a pass where both sides are simply empty.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(model::toJSON(kept.found()).dump(), model::toJSON(expected).dump());
  }
  // clearRows() must leave no rows and no groups behind.
  kept.clearRows();
  EXPECT_EQ(kept.size(), 0u);
  EXPECT_TRUE(kept.found().empty());
}

}  // namespace
}  // namespace tallyfox::store
