/*
 * Checks the projection on hand-built recurring transactions, then drives a ForecastStore over a
 * temporary book: which imported entries make up the history, which accounts count as cash, and
 * how kept answers react to this program's commits and to another connection's. The store tests
 * read historyReads and partialReads to tell a fresh read of the history from a kept answer or a
 * partial read. Tests that depend on the date pin today and TearDown unpins it. Background tests
 * poll those counters rather than trusting a fixed sleep.
 */
#include "store/forecast_store.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "testutil/temp_book.h"
#include "util/time.h"

namespace tallyfox::store {
namespace {

using model::RecurringTransaction;
using testutil::LineRow;

// value() on an unparseable day throws, so a mistyped date fails the test instead of yielding some
// default day.
std::chrono::sys_days dayOf(const std::string& text) { return util::parseDay(text).value(); }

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
  // First case traced: the monthly outflow on 06-15 falls on day 5 of points starting 06-10, so
  // points 0 to 4 stay 1000, point 5 becomes 1000 - 1500 = -500, and runway is 5, the first day
  // below zero. A balance of exactly zero never sets runway.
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
  // In "due today, stepped weekly" the low is 100 though no point drops below 130: low and high
  // start from the current balance, not from the first point, which already holds today's event.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Events are collected through today + days inclusive, but points cover only days 0 to days -
    // 1. In the horizon case the annual event on 06-13 is collected yet never reached with 3 days.
    auto projected = projectForecast(c.balance, c.recurring, today, c.days);
    ASSERT_TRUE(projected) << projected.error().message;
    const auto& data = *projected;
    EXPECT_EQ(data.currentBalance, c.balance);
    EXPECT_EQ(data.daysOut, c.days);
    EXPECT_EQ(data.recurring.size(), c.recurring.size());
    std::vector<int64_t> balances;
    for (const auto& point : data.points) balances.push_back(point.balance);
    EXPECT_EQ(balances, c.balances);
    EXPECT_EQ(data.points.front().date, "2024-06-10");
    // One point per day, from today to today + days - 1.
    EXPECT_EQ(data.points.back().date, util::formatDay(today + std::chrono::days(c.days - 1)));
    EXPECT_EQ(data.projectedLow, c.low);
    EXPECT_EQ(data.projectedHigh, c.high);
    // runwayDays stays nullopt when no day dips below zero.
    EXPECT_EQ(data.runwayDays, c.runway);
  }
}

// Starting 150 below the maximum, the weekly +100 on 06-12 leaves 50 of headroom and the next one
// on 06-19 overflows. The whole projection then fails with addToTotal's error rather than
// returning clamped or partial points.
TEST(ForecastProjection, ABalanceBeyond64BitsIsRefused) {
  RecurringTransaction sale;
  sale.frequency = "weekly";
  sale.avgAmount = 100;
  sale.nextDate = "2024-06-12";
  auto data =
      projectForecast(std::numeric_limits<int64_t>::max() - 150, {sale}, dayOf("2024-06-10"), 30);
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error().message, "projected cash balance is out of range");
}

// From 04-06 to 06-10 is 65 days. With the 30-day step the skip is (65 + 29) / 30 * 30 = 90 days,
// landing on day 25, then days 55 and 85. The three missed dates never touch today's balance.
TEST(ForecastProjection, PastNextDatesAreSteppedOverNotProjected) {
  RecurringTransaction rent;
  rent.frequency = "monthly";
  rent.avgAmount = -100;
  rent.nextDate = "2024-04-06";  // 65 days before today
  auto data = projectForecast(1000, {rent}, dayOf("2024-06-10"), 90).value();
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
  // Unpins today, so a pin set by one test never leaks into the next.
  void TearDown() override { util::pinTodayForTesting(std::nullopt); }

  // An imported row in the standard layout: the bank line first, then the category line.
  void imported(const std::string& date, const std::string& memo, int64_t category,
                int64_t amount) {
    // A positive amount is money in: the bank line is debited and the category line credited by
    // the same amount, so each entry balances. A negative amount swaps the sides.
    LineRow bankLine{bank_, amount > 0 ? amount : 0, amount < 0 ? -amount : 0};
    LineRow categoryLine{category, bankLine.credit, bankLine.debit};
    book_.addEntry(date, memo, "import", {bankLine, categoryLine});
  }

  // `count` imported entries over 5,000 memos, written at once: a history whose pass takes a
  // while.
  void importedMany(int count) {
    // For i from 1 to count, memo SHOP i%5000 is dated 30 days later for each further 5000. With
    // 60000 entries every memo lands 12 times, 30 days apart. Each SHOP entry gets a 100 credit on
    // the bank and a 100 debit on the gym account.
    book_.exec(fmt::format(R"sql(
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0})
      INSERT INTO journal_entries (date, memo, source)
      SELECT date('2020-01-01', '+' || (i / 5000 * 30) || ' days'), 'SHOP ' || (i % 5000), 'import'
      FROM n;
      INSERT INTO journal_lines (entry_id, account_id, debit, credit)
      SELECT id, {1}, 0, 100 FROM journal_entries WHERE memo LIKE 'SHOP %';
      INSERT INTO journal_lines (entry_id, account_id, debit, credit)
      SELECT id, {2}, 100, 0 FROM journal_entries WHERE memo LIKE 'SHOP %';)sql",
                           count, bank_, gym_));
  }

  // Waits until `store` has read the history `reads` times; false after ten seconds.
  static bool awaitReads(const ForecastStore& store, uint64_t reads) {
    // Polls once a millisecond. historyReads is counted when a read starts, so true means the pass
    // has begun, not that it has finished.
    for (int wait = 0; wait < 10000 && store.historyReads() < reads; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return store.historyReads() >= reads;
  }

  // Declared first because store_ and the account ids below are initialised from book_, and
  // members initialise in declaration order.
  testutil::TempBook book_;
  ForecastStore store_{book_.db()};
  int64_t bank_ = book_.accountId("1010");  // the seeded Checking, under "1000 Cash and Bank"
  int64_t gym_ = book_.addAccount("T6000", "Gym", "expense");
  int64_t sales_ = book_.addAccount("T4000", "Sales", "income");
};

// Of five kinds of entry per month only three memos come back. The uncategorized MYSTERY, the
// HEADER on a header account and the manual RENT are all left out, as the size of three shows.
TEST_F(ForecastStoreTest, HistoryHasOneCategoryRowPerImportedEntry) {
  int64_t office = book_.addAccount("T6100", "Office", "expense");
  int64_t phone = book_.addAccount("T6200", "Phone", "expense");
  int64_t header = book_.addAccount("T6900", "Header", "expense", true);
  int64_t uncategorized = book_.accountId("9000");
  const std::string months[] = {"2024-01-05", "2024-02-05", "2024-03-05"};
  for (const auto& date : months) {
    // Each memo carries its own month, yet all three fold into one ZEN GYM.
    imported(date, "ZEN GYM " + date.substr(5, 2) + "/05", gym_, -3000);
    imported(date, "MYSTERY", uncategorized, -70);
    imported(date, "HEADER", header, -80);
    book_.addEntry(date, "RENT", "manual", {{gym_, 900, 0}, {bank_, 0, 900}});
    // A split: the bank line, then one line per share; the first share speaks for the entry.
    book_.addEntry(date, "OFFICE DEPOT", "import",
                   {{bank_, 0, 1000}, {office, 600, 0}, {phone, 400, 0}});
  }
  // Three retainers 14 days apart make the biweekly case.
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
  // The last gym date, 03-05, plus the 30-day monthly step.
  EXPECT_EQ(gym.nextDate, "2024-04-04");
}

TEST_F(ForecastStoreTest, ForecastFromTodaysCashBalance) {
  int64_t cash = book_.addAccount("T1040", "Cash", "asset");
  int64_t header = book_.addAccount("T1900", "Bank header", "asset", true);
  book_.exec(
      "UPDATE accounts SET parent_id = (SELECT id FROM accounts WHERE code = '1000') "
      "WHERE code IN ('T1040', 'T1900')");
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
  // Bank: 10000 - 200 + 1 - 3 × 3000 = 801, plus 500 in the cash account under the 1000 header,
  // gives 1301. The 999 on the placeholder header is left out, while the 09-01 entry after today
  // still counts.
  EXPECT_EQ(data->currentBalance, 10000 - 200 + 500 + 1 - 9000)
      << "every date, placeholders left out";
  ASSERT_EQ(data->recurring.size(), 1u);
  // 05-10 plus the 30-day step.
  EXPECT_EQ(data->recurring[0].nextDate, "2024-06-09");
  ASSERT_EQ(data->points.size(), 30u);
  EXPECT_EQ(data->points[0].date, "2024-06-01");
  EXPECT_EQ(data->points[7].balance, 1301);
  // Point 8 is 06-09, where the -3000 gym payment takes 1301 to -1699, so runway is 8.
  EXPECT_EQ(data->points[8].balance, -1699);
  EXPECT_EQ(data->runwayDays, 8);
  EXPECT_EQ(data->projectedLow, -1699);
  EXPECT_EQ(data->projectedHigh, 1301);
}

// Cash is what sits under the seeded "1000 Cash and Bank" header, at any depth and active or
// not, plus every asset account a statement was imported into; buildings and receivables are not.
TEST_F(ForecastStoreTest, CurrentBalanceCountsOnlyCashAccounts) {
  int64_t capital = book_.addAccount("T3000", "Capital", "equity");
  int64_t paypal = book_.addAccount("T1800", "PayPal", "asset");
  int64_t oldTill = book_.addAccount("T1011", "Old till", "asset", false, /*active=*/false);
  int64_t cardUnderCash = book_.addAccount("T2100", "Card", "liability");
  int64_t importedCard = book_.addAccount("T2200", "Imported card", "liability");
  book_.exec(
      "UPDATE accounts SET parent_id = (SELECT id FROM accounts WHERE code = '1010') "
      "WHERE code = 'T1011'");
  book_.exec(
      "UPDATE accounts SET parent_id = (SELECT id FROM accounts WHERE code = '1000') "
      "WHERE code = 'T2100'");
  for (int64_t imported : {paypal, importedCard}) {
    book_.insert(
        "INSERT INTO imports (filename, account_id, format) VALUES ('s.csv', ?, 'generic')",
        imported);
  }
  // Each account gets an opening debit of a distinct size, so the expected 1234 shows which ones
  // were counted: the bank, 1020, the inactive till beneath the bank, and the imported asset
  // PayPal. The other seeded accounts and both liabilities, whether under the header or imported,
  // are not counted.
  const std::pair<int64_t, int64_t> kDebits[] = {
      {bank_, 1000},
      {book_.accountId("1020"), 200},
      {oldTill, 30},
      {paypal, 4},
      {book_.accountId("1530"), 4000000},
      {book_.accountId("1100"), 500000},
      {book_.accountId("1200"), 70000},
      {cardUnderCash, 900},
      {importedCard, 800},
  };
  for (const auto& [account, debit] : kDebits) {
    book_.addEntry("2024-01-01", "opening", "manual", {{account, debit, 0}, {capital, 0, debit}});
  }
  util::pinTodayForTesting("2024-06-01");

  auto data = store_.Forecast(1);
  ASSERT_TRUE(data) << data.error().message;
  EXPECT_EQ(data->currentBalance, 1000 + 200 + 30 + 4);

  // Without the header as an asset placeholder only the imported accounts are cash.
  book_.exec("UPDATE accounts SET placeholder = 0 WHERE code = '1000'");
  data = store_.Forecast(1);
  ASSERT_TRUE(data) << data.error().message;
  // Only PayPal's 4 remains.
  EXPECT_EQ(data->currentBalance, 4);
}

// No bookChanged is called in this test. A request notices both the other connection's commit and
// this program's import through the book's commit counter.
TEST_F(ForecastStoreTest, AnotherProgramsWritesAreSeenAfterAnAnswerWasKept) {
  for (const auto* date : {"2024-03-10", "2024-04-10", "2024-05-10"}) {
    imported(date, "ZEN GYM", gym_, -3000);
  }
  auto before = store_.detectRecurring();
  ASSERT_TRUE(before) << before.error().message;
  ASSERT_EQ(before->size(), 1u);
  EXPECT_EQ((*before)[0].avgAmount, -3000);
  // Same counter as the previous call, so this is answered from the kept answer.
  auto again = store_.detectRecurring();
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)[0].avgAmount, -3000);

  // Another program changes amounts only: no entry comes or goes.
  auto other = db::Connection::open(book_.path(), false);
  ASSERT_TRUE(other.has_value());
  ASSERT_TRUE((*other)->exec("UPDATE journal_lines SET debit = debit * 2, credit = credit * 2"));
  auto after = store_.detectRecurring();
  ASSERT_TRUE(after) << after.error().message;
  ASSERT_EQ(after->size(), 1u);
  EXPECT_EQ((*after)[0].avgAmount, -6000);

  // And this program's own writes.
  imported("2024-06-10", "ZEN GYM", gym_, -3000);
  auto latest = store_.detectRecurring();
  ASSERT_TRUE(latest);
  ASSERT_EQ(latest->size(), 1u);
  EXPECT_EQ((*latest)[0].occurrences, 4);
  // After the doubling: (3 × -6000 - 3000) / 4 = -5250.
  EXPECT_EQ((*latest)[0].avgAmount, -5250);
}

TEST_F(ForecastStoreTest, AChangeIsFoundAgainInTheBackgroundBeforeTheNextRequest) {
  for (const auto* date : {"2024-03-10", "2024-04-10", "2024-05-10"}) {
    imported(date, "ZEN GYM", gym_, -3000);
  }
  ASSERT_TRUE(store_.detectRecurring());
  // One request, one read: nothing has run in the background yet.
  ASSERT_EQ(store_.historyReads(), 1u);

  imported("2024-06-10", "ZEN GYM", gym_, -3000);
  store_.bookChanged();
  ASSERT_TRUE(awaitReads(store_, 2)) << "the worker never ran";
  // If the worker's pass is still running for this counter, the request waits for it rather than
  // reading. The count staying at 2 shows the answer came from that pass.
  auto found = store_.detectRecurring();
  ASSERT_TRUE(found) << found.error().message;
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0].occurrences, 4);
  EXPECT_EQ(store_.historyReads(), 2u) << "the request found the answer ready";

  // A burst of changes: the last one is never lost to a run that started before it.
  for (const auto* date : {"2024-07-10", "2024-08-10", "2024-09-10"}) {
    imported(date, "ZEN GYM", gym_, -3000);
    store_.bookChanged();
  }
  // Settled once no pass has started for half a second: a loaded machine may leave the worker
  // waiting for a core between two passes for a few scheduling slices, not for that long.
  for (int quiet = 0, wait = 0; quiet < 25 && wait < 10000; ++wait) {
    const uint64_t before = store_.historyReads();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    quiet = store_.historyReads() == before ? quiet + 1 : 0;
  }
  const uint64_t settled = store_.historyReads();
  found = store_.detectRecurring();
  ASSERT_TRUE(found) << found.error().message;
  // 3 + 1 + 3 gym entries. An unchanged count shows the request reused the worker's last answer,
  // so that answer already included the third change.
  EXPECT_EQ((*found)[0].occurrences, 7);
  EXPECT_EQ(store_.historyReads(), settled) << "the worker's last run saw the last change";
}

TEST_F(ForecastStoreTest, ARequestWaitsForTheRunningPassAndClosingStopsOne) {
  // 60000 history rows are exactly three chunks of 20000, so the chunk loop ends only on a fourth,
  // empty read. Twelve occurrences per memo then show the chunk boundaries neither dropped nor
  // repeated a row.
  importedMany(60000);
  auto timed = [](auto&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::steady_clock::now() - start;
  };
  std::optional<std::vector<RecurringTransaction>> expected;
  const auto wholePass = timed([&] { expected = store_.detectRecurring().value(); });
  ASSERT_EQ(expected->size(), 5000u);
  // The history spans several chunks of reads: none is lost or read twice.
  EXPECT_TRUE(std::ranges::all_of(*expected, [](const auto& r) { return r.occurrences == 12; }));

  imported("2024-06-10", "ZEN GYM", gym_, -3000);
  store_.bookChanged();
  ASSERT_TRUE(awaitReads(store_, 2));
  auto found = store_.detectRecurring();
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(found->size(), 5000u);
  EXPECT_EQ(store_.historyReads(), 2u) << "the request read the history beside the worker";

  // A store closed during a run stops it at the next row, not at the end of the history.
  auto closing = std::make_unique<ForecastStore>(book_.db());
  // This starts the worker, but its pass finds no kept answer and returns without reading.
  closing->bookChanged();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(closing->historyReads(), 0u) << "no pass before anyone asked for an answer";
  ASSERT_TRUE(closing->detectRecurring());
  // Another program's write: the run reads the whole history again.
  auto other = db::Connection::open(book_.path(), false);
  ASSERT_TRUE(other.has_value());
  ASSERT_TRUE((*other)->exec("UPDATE journal_lines SET debit = debit + 1 WHERE debit > 0"));
  closing->bookChanged();
  ASSERT_TRUE(awaitReads(*closing, 2));
  // The worker's whole read is under way, since the count reached 2. Destruction sets the stop
  // flag that the row callback checks, so the join returns well before a whole pass would.
  const auto stopping = timed([&] { closing.reset(); });
  EXPECT_LT(stopping, wholePass / 2);
}

// After each kind of change, the store that reads only the entries this program changed answers
// exactly as a new store reading the whole history does; changes it cannot follow that way (an
// account renamed, another program's write, even beside one of this program's) are read whole.
TEST_F(ForecastStoreTest, ReadingOnlyTheChangedEntriesAnswersAsAWholeRead) {
  int64_t office = book_.addAccount("T6100", "Office", "expense");
  int64_t uncategorized = book_.accountId("9000");
  auto entry = [&](const std::string& date, const std::string& memo, int64_t category,
                   int64_t amount) {
    return book_.addEntry(date, memo, "import",
                          {{bank_, amount > 0 ? amount : 0, amount < 0 ? -amount : 0},
                           {category, amount < 0 ? -amount : 0, amount > 0 ? amount : 0}});
  };
  std::vector<int64_t> gym, client, host, mystery;
  // Each month's gym amount differs, so a lost or duplicated entry would change the average.
  for (int month = 1; month <= 8; ++month)
    gym.push_back(entry(fmt::format("2024-{:02}-10", month), "ZEN GYM", gym_, -3000 - month));
  for (const auto* date : {"2024-01-01", "2024-01-15", "2024-01-29", "2024-02-12"})
    client.push_back(entry(date, "CLIENT RETAINER", sales_, 5000));
  for (const auto* date : {"2024-01-20", "2024-02-20", "2024-03-20"})
    host.push_back(entry(date, "WEB HOST", office, -1500));
  for (const auto* date : {"2024-01-25", "2024-02-25", "2024-03-25"})
    mystery.push_back(entry(date, "MYSTERY SHOP", uncategorized, -700));
  // A manual WEB HOST entry stays out of the history until a later step marks it imported.
  const int64_t manual =
      book_.addEntry("2024-04-20", "WEB HOST", "manual", {{office, 1600, 0}, {bank_, 0, 1600}});
  std::vector<int64_t> importedNow;
  // A second connection: its commits move the book's counter without this program being told of
  // them.
  auto other = db::Connection::open(book_.path(), false);
  ASSERT_TRUE(other.has_value());

  struct Step {
    const char* name;
    std::function<void()> change;
    bool partial;
  };
  const Step kSteps[] = {
      {"an import",
       [&] {
         for (const auto* date : {"2024-06-10", "2024-06-17", "2024-06-24"})
           importedNow.push_back(entry(date, "COFFEE CLUB", office, -450));
         importedNow.push_back(entry("2024-06-10", "ZEN GYM", gym_, -2900));
       },
       true},
      {"categorized",
       [&] {
         // Moves every uncategorized line to Office, so the MYSTERY SHOP entries enter the
         // history.
         book_.exec(fmt::format("UPDATE journal_lines SET account_id = {} WHERE account_id = {}",
                                office, uncategorized));
       },
       true},
      {"recategorized",
       [&] {
         book_.exec(fmt::format(
             "UPDATE journal_lines SET account_id = {} WHERE entry_id = {} AND account_id = {}",
             gym_, mystery.back(), office));
       },
       true},
      {"split",
       [&] {
         // Replaces one WEB HOST category line with two shares, gym first, inside one transaction.
         book_.exec(fmt::format(
             "BEGIN; DELETE FROM journal_lines WHERE entry_id = {0} AND account_id = {1};"
             "INSERT INTO journal_lines (entry_id, account_id, debit, credit)"
             " VALUES ({0}, {2}, 1000, 0), ({0}, {1}, 500, 0); COMMIT",
             host[1], office, gym_));
       },
       true},
      {"an entry deleted",
       [&] {
         book_.exec(
             fmt::format("DELETE FROM journal_lines WHERE entry_id = {0};"
                         "DELETE FROM journal_entries WHERE id = {0}",
                         client[3]));
       },
       true},
      {"an import undone",
       [&] {
         book_.exec(
             fmt::format("BEGIN; DELETE FROM journal_lines WHERE entry_id IN ({0});"
                         "DELETE FROM journal_entries WHERE id IN ({0}); COMMIT",
                         fmt::join(importedNow, ",")));
       },
       true},
      {"an entry re-dated",
       [&] {
         book_.exec(fmt::format("UPDATE journal_entries SET date = '2024-03-01' WHERE id = {}",
                                client[2]));
       },
       true},
      {"a memo edited",
       [&] {
         book_.exec(
             fmt::format("UPDATE journal_entries SET memo = 'ZEN GYM CLUB' WHERE id = {}", gym[2]));
       },
       true},
      {"a category line moved to another entry",
       [&] {
         // Moves gym[0]'s category line into host[0], changing two entries in one commit.
         book_.exec(fmt::format(
             "UPDATE journal_lines SET entry_id = {} WHERE entry_id = {} AND account_id = {}",
             host[0], gym[0], gym_));
       },
       true},
      {"a manual entry marked imported",
       [&] {
         book_.exec(
             fmt::format("UPDATE journal_entries SET source = 'import' WHERE id = {}", manual));
       },
       true},
      {"an account renamed",
       [&] { book_.exec(fmt::format("UPDATE accounts SET name = 'Fitness' WHERE id = {}", gym_)); },
       false},
      {"another program's write",
       [&] {
         ASSERT_TRUE((*other)->exec(fmt::format(
             "UPDATE journal_lines SET debit = debit + 100 WHERE debit > 0 AND entry_id = {}",
             gym[4])));
       },
       false},
      {"this program's import and another program's write",
       [&] {
         entry("2024-06-10", "ZEN GYM", gym_, -3100);
         // The other connection's commit moves the counter past what this program's own commits
         // account for. The kept counter plus its own commits then no longer equals the book's
         // counter, and the whole history is read.
         ASSERT_TRUE((*other)->exec(fmt::format(
             "UPDATE journal_lines SET debit = debit + 100 WHERE debit > 0 AND entry_id = {}",
             gym[3])));
       },
       false},
      {"an import after a whole read",
       [&] { entry("2024-02-27", "CLIENT RETAINER", sales_, 5000); }, true},
  };
  // The first request reads whole and keeps its rows. The last step shows that a whole read made
  // after another program's write becomes a base for partial reads again.
  auto first = store_.detectRecurring();
  ASSERT_TRUE(first) << first.error().message;
  std::string previous = model::toJSON(*first).dump();
  // Each step is compared with a temporary fresh store, which has no kept rows and so always reads
  // whole. The answer must also differ from the previous one, so no step passes by changing
  // nothing.
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.name);
    const uint64_t partialBefore = store_.partialReads();
    step.change();
    auto kept = store_.detectRecurring();
    ASSERT_TRUE(kept) << kept.error().message;
    auto whole = ForecastStore(book_.db()).detectRecurring();
    ASSERT_TRUE(whole) << whole.error().message;
    const std::string answer = model::toJSON(*kept).dump();
    EXPECT_EQ(answer, model::toJSON(*whole).dump());
    EXPECT_NE(answer, previous) << "the change changed nothing found";
    // Exactly one partial read for steps that this program's commits can follow, and none for the
    // rest, which fall back to a whole read.
    EXPECT_EQ(store_.partialReads() - partialBefore, step.partial ? 1u : 0u);
    previous = answer;
  }
}

}  // namespace
}  // namespace tallyfox::store
