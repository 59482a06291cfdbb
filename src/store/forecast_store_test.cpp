#include "store/forecast_store.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "store/report_calendar.h"
#include "testutil/temp_book.h"
#include "util/time.h"

namespace tallyfox::store {
namespace {

using model::RecurringTransaction;
using testutil::LineRow;

std::vector<RecurringTransaction> findRecurring(const std::vector<txnRow>& history) {
  RecurringFinder finder;
  for (const auto& row : history) finder.add(row);
  return finder.found();
}

// Expense rows of one memo, a debit of `amount` on each date; they borrow `dates`.
std::vector<txnRow> expenseRows(const std::vector<std::string>& dates, int64_t amount = 1000) {
  std::vector<txnRow> rows;
  for (const auto& date : dates) rows.push_back({"RENT", date, amount, 0, "Rent", "expense"});
  return rows;
}

std::chrono::sys_days dayOf(const std::string& text) { return parseDay(text).value(); }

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

TEST(ForecastRecurring, FrequencyBandsAndConfidence) {
  struct Case {
    const char* name;
    std::vector<std::string> dates;
    const char* frequency;  // empty: not recurring
    double confidence;
    const char* lastDate;
    const char* nextDate;
  };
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
    EXPECT_EQ(found[0].occurrences, static_cast<int64_t>(c.dates.size()));
  }
}

TEST(ForecastRecurring, AverageAmountAndItsSign) {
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
  };
  const char* dates[] = {"2024-01-01", "2024-02-01", "2024-03-01"};
  const char* accounts[] = {"Account 0", "Account 1", "Account 2"};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<txnRow> rows;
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

TEST(ForecastRecurring, GroupsByMemoKeyInFirstSeenOrder) {
  // As the history query orders them: by raw memo, then date.
  const std::vector<txnRow> history = {
      {"", "2024-01-01", 10, 0, "Misc", "expense"},
      {"", "2024-02-01", 10, 0, "Misc", "expense"},
      {"", "2024-03-01", 10, 0, "Misc", "expense"},
      {"ZEN GYM 01/03", "2024-03-03", 3000, 0, "Gym A", "expense"},
      {"ALPHA HOSTING", "2024-01-10", 500, 0, "Hosting", "expense"},
      {"ALPHA HOSTING", "2024-01-17", 500, 0, "Hosting", "expense"},
      {"ALPHA HOSTING", "2024-01-24", 500, 0, "Hosting", "expense"},
      {"ZEN GYM 02/03", "2024-01-03", 3000, 0, "Gym A", "expense"},
      {"ZEN GYM 03/03", "2024-02-03", 3000, 0, "Gym B", "expense"},
  };
  auto found = findRecurring(history);
  ASSERT_EQ(found.size(), 2u) << "an empty key is no group";
  EXPECT_EQ(found[0].normalizedMemo, "ZEN GYM");
  EXPECT_EQ(found[0].frequency, "monthly");
  EXPECT_EQ(found[0].occurrences, 3);
  EXPECT_EQ(found[0].lastDate, "2024-03-03");
  EXPECT_EQ(found[0].accountName, "Gym B") << "the last row in history order, not by date";
  EXPECT_EQ(found[1].normalizedMemo, "ALPHA HOSTING");
  EXPECT_EQ(found[1].frequency, "weekly");
}

TEST(ForecastRecurring, ManyKeysAreFoundAgainAfterTheIndexGrows) {
  // Each month adds one row to each of 500 groups, so every key is looked up again after the
  // key index has grown past it.
  constexpr int kShops = 500;
  std::vector<std::string> memos, dates;
  for (int month = 1; month <= 3; ++month) {
    for (int shop = 0; shop < kShops; ++shop) {
      memos.push_back(fmt::format("SHOP {} {:02}/05", shop, month));
      dates.push_back(fmt::format("2024-{:02}-05", month));
    }
  }
  std::vector<txnRow> history;
  for (size_t i = 0; i < memos.size(); ++i) {
    history.push_back({memos[i], dates[i], 100, 0, "Supplies", "expense"});
  }
  auto found = findRecurring(history);
  ASSERT_EQ(found.size(), static_cast<size_t>(kShops));
  for (int shop = 0; shop < kShops; ++shop) {
    EXPECT_EQ(found[shop].normalizedMemo, fmt::format("SHOP {}", shop));
    EXPECT_EQ(found[shop].occurrences, 3);
  }
}

TEST(ForecastRecurring, AccountsOfOneNameAndTwoTypesStayApart) {
  const std::vector<txnRow> history = {
      {"REFUND", "2024-01-01", 0, 700, "Misc", "expense"},
      {"REFUND", "2024-02-01", 0, 700, "Misc", "expense"},
      {"REFUND", "2024-03-01", 0, 700, "Misc", "income"},
  };
  auto found = findRecurring(history);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].accountType, "income");
  EXPECT_EQ(found[0].avgAmount, (-700 - 700 + 700) / 3);
}

TEST(ForecastProjection, DailyBalancesLowHighAndRunway) {
  const auto today = dayOf("2024-06-10");
  auto recurringAt = [](std::string next, std::string frequency, int64_t amount) {
    RecurringTransaction r;
    r.normalizedMemo = "X";
    r.frequency = std::move(frequency);
    r.avgAmount = amount;
    r.nextDate = std::move(next);
    return r;
  };
  struct Case {
    const char* name;
    int64_t balance;
    std::vector<RecurringTransaction> recurring;
    int days;
    std::vector<int64_t> balances;
    int64_t low, high;
    std::optional<int> runway;
  };
  const Case kCases[] = {
      {"an outflow due in 5 days",
       1000,
       {recurringAt("2024-06-15", "monthly", -1500)},
       7,
       {1000, 1000, 1000, 1000, 1000, -500, -500},
       -500,
       1000,
       5},
      {"nothing recurring", 250, {}, 3, {250, 250, 250}, 250, 250, std::nullopt},
      {"below zero today", -5, {}, 2, {-5, -5}, -5, -5, 0},
      {"zero is no runway", 0, {}, 1, {0}, 0, 0, std::nullopt},
      {"due today, stepped weekly",
       100,
       {recurringAt("2024-06-10", "weekly", 50), recurringAt("2024-06-12", "biweekly", -20)},
       9,
       {150, 150, 130, 130, 130, 130, 130, 180, 180},
       100,
       180,
       std::nullopt},
      {"the horizon date falls after the last point",
       100,
       {recurringAt("2024-06-13", "annual", -500)},
       3,
       {100, 100, 100},
       100,
       100,
       std::nullopt},
      {"low and high include today's balance",
       100,
       {recurringAt("2024-06-11", "quarterly", 40)},
       2,
       {100, 140},
       100,
       140,
       std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto data = projectForecast(c.balance, c.recurring, today, c.days);
    EXPECT_EQ(data.currentBalance, c.balance);
    EXPECT_EQ(data.daysOut, c.days);
    EXPECT_EQ(data.recurring.size(), c.recurring.size());
    std::vector<int64_t> balances;
    for (const auto& point : data.points) balances.push_back(point.balance);
    EXPECT_EQ(balances, c.balances);
    EXPECT_EQ(data.points.front().date, "2024-06-10");
    EXPECT_EQ(data.points.back().date, formatDay(today + std::chrono::days(c.days - 1)));
    EXPECT_EQ(data.projectedLow, c.low);
    EXPECT_EQ(data.projectedHigh, c.high);
    EXPECT_EQ(data.runwayDays, c.runway);
  }
}

TEST(ForecastProjection, PastNextDatesAreSteppedOverNotProjected) {
  RecurringTransaction rent;
  rent.frequency = "monthly";
  rent.avgAmount = -100;
  rent.nextDate = "2024-04-06";  // 65 days before today
  auto data = projectForecast(1000, {rent}, dayOf("2024-06-10"), 90);
  ASSERT_EQ(data.points.size(), 90u);
  EXPECT_EQ(data.points[24].balance, 1000);
  EXPECT_EQ(data.points[25].balance, 900) << "65 - 30 - 30 - 30 lands 25 days ahead";
  EXPECT_EQ(data.points[54].balance, 900);
  EXPECT_EQ(data.points[55].balance, 800);
  EXPECT_EQ(data.points[85].balance, 700);
  EXPECT_EQ(data.points[89].balance, 700);
}

class ForecastStoreTest : public ::testing::Test {
 protected:
  void TearDown() override { util::pinTodayForTesting(std::nullopt); }

  // An imported row in the standard layout: the bank line first, then the category line.
  void imported(const std::string& date, const std::string& memo, int64_t category,
                int64_t amount) {
    LineRow bankLine{bank_, amount > 0 ? amount : 0, amount < 0 ? -amount : 0};
    LineRow categoryLine{category, bankLine.credit, bankLine.debit};
    book_.addEntry(date, memo, "import", {bankLine, categoryLine});
  }

  testutil::TempBook book_;
  ForecastStore store_{book_.db()};
  int64_t bank_ = book_.addAccount("T1000", "Bank", "asset");
  int64_t gym_ = book_.addAccount("T6000", "Gym", "expense");
  int64_t sales_ = book_.addAccount("T4000", "Sales", "income");
};

TEST_F(ForecastStoreTest, HistoryHasOneCategoryRowPerImportedEntry) {
  int64_t office = book_.addAccount("T6100", "Office", "expense");
  int64_t phone = book_.addAccount("T6200", "Phone", "expense");
  int64_t header = book_.addAccount("T6900", "Header", "expense", true);
  int64_t uncategorized = book_.accountId("9000");
  const std::string months[] = {"2024-01-05", "2024-02-05", "2024-03-05"};
  for (const auto& date : months) {
    imported(date, "ZEN GYM " + date.substr(5, 2) + "/05", gym_, -3000);
    imported(date, "MYSTERY", uncategorized, -70);
    imported(date, "HEADER", header, -80);
    book_.addEntry(date, "RENT", "manual", {{gym_, 900, 0}, {bank_, 0, 900}});
    // A split: the bank line, then one line per share; the first share speaks for the entry.
    book_.addEntry(date, "OFFICE DEPOT", "import",
                   {{bank_, 0, 1000}, {office, 600, 0}, {phone, 400, 0}});
  }
  imported("2024-01-01", "CLIENT RETAINER", sales_, 5000);
  imported("2024-01-15", "CLIENT RETAINER", sales_, 5000);
  imported("2024-01-29", "CLIENT RETAINER", sales_, 5000);

  auto found = store_.detectRecurring();
  ASSERT_TRUE(found) << found.error().message;
  ASSERT_EQ(found->size(), 3u);
  const auto& client = (*found)[0];
  EXPECT_EQ(client.normalizedMemo, "CLIENT RETAINER");
  EXPECT_EQ(client.frequency, "biweekly");
  EXPECT_EQ(client.avgAmount, 5000);
  EXPECT_EQ(client.accountName, "Sales");
  EXPECT_EQ(client.accountType, "income");
  const auto& split = (*found)[1];
  EXPECT_EQ(split.normalizedMemo, "OFFICE DEPOT");
  EXPECT_EQ(split.frequency, "monthly") << "one row per entry keeps 0-day intervals out";
  EXPECT_EQ(split.occurrences, 3);
  EXPECT_EQ(split.avgAmount, -600);
  EXPECT_EQ(split.accountName, "Office");
  const auto& gym = (*found)[2];
  EXPECT_EQ(gym.normalizedMemo, "ZEN GYM");
  EXPECT_EQ(gym.avgAmount, -3000);
  EXPECT_EQ(gym.nextDate, "2024-04-04");
}

TEST_F(ForecastStoreTest, ForecastFromTodaysAssetBalance) {
  int64_t cash = book_.addAccount("T1010", "Cash", "asset");
  int64_t header = book_.addAccount("T1900", "Bank header", "asset", true);
  int64_t capital = book_.addAccount("T3000", "Capital", "equity");
  book_.addEntry("2024-01-01", "opening", "manual", {{bank_, 10000, 0}, {capital, 0, 10000}});
  book_.addEntry("2024-01-02", "petty", "manual",
                 {{cash, 500, 0}, {bank_, 0, 200}, {capital, 0, 300}});
  book_.addEntry("2024-01-03", "header", "manual", {{header, 999, 0}, {capital, 0, 999}});
  book_.addEntry("2024-09-01", "future", "manual", {{bank_, 1, 0}, {capital, 0, 1}});
  for (const auto* date : {"2024-03-10", "2024-04-10", "2024-05-10"}) {
    imported(date, "ZEN GYM", gym_, -3000);
  }
  util::pinTodayForTesting("2024-06-01");

  auto data = store_.Forecast(30);
  ASSERT_TRUE(data) << data.error().message;
  EXPECT_EQ(data->currentBalance, 10000 - 200 + 500 + 1 - 9000)
      << "every date, placeholders left out";
  ASSERT_EQ(data->recurring.size(), 1u);
  EXPECT_EQ(data->recurring[0].nextDate, "2024-06-09");
  ASSERT_EQ(data->points.size(), 30u);
  EXPECT_EQ(data->points[0].date, "2024-06-01");
  EXPECT_EQ(data->points[7].balance, 1301);
  EXPECT_EQ(data->points[8].balance, -1699);
  EXPECT_EQ(data->runwayDays, 8);
  EXPECT_EQ(data->projectedLow, -1699);
  EXPECT_EQ(data->projectedHigh, 1301);
}

}  // namespace
}  // namespace tallyfox::store
