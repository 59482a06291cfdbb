/*
 * Tests the window and the delta arithmetic as plain functions, then ReportStore::Dashboard on a
 * temporary book with today pinned. The book-backed tests cover month boundaries, which accounts
 * count toward the figures, the limits and order of top expenses and sparklines, the listing of
 * cash accounts and the sums on the type cards. Each test adds its own accounts and entries to the
 * fixture's book.
 */
#include "store/dashboard.h"

#include <gtest/gtest.h>

#include "store/report_store.h"
#include "testutil/temp_book.h"
#include "util/time.h"

namespace tallyfox::store {
namespace {

using std::chrono::year_month_day;

// Builds a calendar date from plain numbers, so the cases below stay short.
year_month_day day(int y, unsigned m, unsigned d) {
  return {std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// The cases cover the last day of a 31-day month, a leap day and the first of January. The loop
// checks that there are twelve months, that each month end belongs to its own month, that the
// months strictly increase, and that February ends on the day the case expects.
TEST(DashboardWindow, TwelveMonthsEndingToday) {
  struct Case {
    const char* name;
    year_month_day today;
    std::string first, last, start, end, februaryEnd;
  };
  // The January case expects 2024-02-29 because its window starts in February of a leap year.
  const Case kCases[] = {
      {"31 March", day(2025, 3, 31), "2024-04", "2025-03", "2024-04-01", "2025-03-31",
       "2025-02-28"},
      {"leap February today", day(2024, 2, 29), "2023-03", "2024-02", "2023-03-01", "2024-02-29",
       "2024-02-29"},
      {"January", day(2025, 1, 1), "2024-02", "2025-01", "2024-02-01", "2025-01-01", "2024-02-29"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto window = dashboardWindow(c.today);
    ASSERT_EQ(window.months.size(), 12u);
    ASSERT_EQ(window.monthEnds.size(), 12u);
    EXPECT_EQ(window.months.front(), c.first);
    EXPECT_EQ(window.months.back(), c.last);
    EXPECT_EQ(window.start, c.start);
    EXPECT_EQ(window.end, c.end);
    for (size_t i = 0; i < 12; ++i) {
      EXPECT_EQ(window.monthEnds[i].substr(0, 7), window.months[i]);
      if (i > 0) {
        EXPECT_LT(window.months[i - 1], window.months[i]) << "each month once, in order";
      }
      if (window.months[i].ends_with("-02")) {
        EXPECT_EQ(window.monthEnds[i], c.februaryEnd);
      }
    }
  }
  // From 31 March, the second month is May and the first month ends on April 30, so stepping back
  // by months never overshoots a short month.
  auto march = dashboardWindow(day(2025, 3, 31));
  EXPECT_EQ(march.months[1], "2024-05");
  EXPECT_EQ(march.monthEnds[0], "2024-04-30");
  EXPECT_EQ(march.monthEnds[11], "2025-03-31");
}

// Some worked cases: -300 against -1000 gives 700 / 1000 = 70; 2001 against 2000 rounds 0.05 up to
// 0.1; any current figure against a previous 0 gives 0.
TEST(DashboardDelta, PercentOfThePreviousFigure) {
  struct Case {
    int64_t current, previous;
    double pct;
  };
  const Case kCases[] = {
      {1500, 1000, 50},  {1, 3, -66.7},      {500, -1000, 150}, {1000, 0, 0},      {0, 0, 0},
      {2001, 2000, 0.1}, {1999, 2000, -0.1}, {0, 1000, -100},   {-300, -1000, 70},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.current) + " against " + std::to_string(c.previous));
    auto card = computeDelta(c.current, c.previous);
    EXPECT_EQ(card.currentMonth, c.current);
    EXPECT_EQ(card.previousMonth, c.previous);
    EXPECT_DOUBLE_EQ(card.deltaPct, c.pct);
  }
}

// Today is pinned before each test and unpinned afterwards, which fixes the window at April 2024
// through March 2025.
class DashboardTest : public ::testing::Test {
 protected:
  void SetUp() override { util::pinTodayForTesting("2025-03-15"); }
  void TearDown() override { util::pinTodayForTesting(std::nullopt); }

  // A failed read is recorded through EXPECT and an empty DashboardData is returned, so the test
  // goes on to report the field checks as well.
  model::DashboardData dashboard() {
    auto data = reports_.Dashboard();
    EXPECT_TRUE(data) << data.error().message;
    return data.value_or(model::DashboardData{});
  }

  testutil::TempBook book_;
  ReportStore reports_{book_.db()};
  int64_t bank_ = book_.addAccount("T1000", "Bank", "asset");
  int64_t card_ = book_.addAccount("T2000", "Card", "liability");
  int64_t sales_ = book_.addAccount("T4000", "Sales", "income");
  int64_t interest_ = book_.addAccount("T7000", "Interest", "other_income");
};

// With no lines, every bucket, list and delta is still present and zero; all three deltas have a
// previous figure of 0, so each percent is 0.
TEST_F(DashboardTest, EmptyBook) {
  auto data = dashboard();
  ASSERT_EQ(data.months.size(), 12u);
  EXPECT_EQ(data.months.front().month, "2024-04");
  EXPECT_EQ(data.months.back().month, "2025-03");
  for (const auto& bucket : data.months) {
    EXPECT_EQ(bucket.totalIncome, 0);
    EXPECT_EQ(bucket.totalExpense, 0);
    EXPECT_EQ(bucket.netCashFlow, 0);
  }
  EXPECT_TRUE(data.topExpenses.empty());
  EXPECT_TRUE(data.sparklines.empty());
  for (const auto* card : {&data.revenueDelta, &data.expenseDelta, &data.netIncomeDelta}) {
    EXPECT_EQ(card->currentMonth, 0);
    EXPECT_EQ(card->previousMonth, 0);
    EXPECT_EQ(card->deltaPct, 0);
  }
}

// The entries sit on the edges of the window: the 16th of March is after the pinned today and the
// 31st of March 2024 is before the start, so both are left out, while the 1st of April 2024
// counts. The placeholder account, created by the final true argument, counts in the month totals
// but is not a top expense.
TEST_F(DashboardTest, MonthFiguresAndDeltas) {
  int64_t cogs = book_.addAccount("T5000", "Stock", "cogs");
  int64_t header = book_.addAccount("T6900", "Header", "expense", true);
  book_.addEntry("2025-02-03", "sale", "manual", {{bank_, 1000, 0}, {sales_, 0, 1000}});
  book_.addEntry("2025-02-04", "stock", "manual", {{cogs, 400, 0}, {bank_, 0, 400}});
  book_.addEntry("2025-03-01", "sale", "manual", {{bank_, 1200, 0}, {sales_, 0, 1200}});
  book_.addEntry("2025-03-15", "interest", "manual", {{bank_, 300, 0}, {interest_, 0, 300}});
  book_.addEntry("2025-03-10", "header", "manual", {{header, 100, 0}, {bank_, 0, 100}});
  book_.addEntry("2025-03-16", "after today", "manual", {{bank_, 5000, 0}, {sales_, 0, 5000}});
  book_.addEntry("2024-03-31", "before the window", "manual", {{bank_, 700, 0}, {sales_, 0, 700}});
  book_.addEntry("2024-04-01", "first day", "manual", {{bank_, 800, 0}, {sales_, 0, 800}});

  auto data = dashboard();
  ASSERT_EQ(data.months.size(), 12u);
  const auto& april = data.months[0];
  EXPECT_EQ(april.totalIncome, 800) << "the window starts on the 1st of April";
  const auto& february = data.months[10];
  EXPECT_EQ(february.month, "2025-02");
  EXPECT_EQ(february.totalIncome, 1000);
  EXPECT_EQ(february.totalExpense, 400);
  EXPECT_EQ(february.netCashFlow, 600);
  const auto& march = data.months[11];
  EXPECT_EQ(march.totalIncome, 1500) << "other income counts; lines after today do not";
  EXPECT_EQ(march.totalExpense, 100) << "placeholders count in the month figures";
  EXPECT_EQ(march.netCashFlow, 1400);
  for (size_t i = 1; i < 10; ++i) EXPECT_EQ(data.months[i].totalIncome, 0);

  EXPECT_EQ(data.revenueDelta.currentMonth, 1500);
  EXPECT_EQ(data.revenueDelta.previousMonth, 1000);
  EXPECT_DOUBLE_EQ(data.revenueDelta.deltaPct, 50);
  // The expense of 100 against 400 gives -75. Net cash flow of 1400 against 600 gives 133.33…,
  // which rounds to 133.3.
  EXPECT_DOUBLE_EQ(data.expenseDelta.deltaPct, -75);
  EXPECT_DOUBLE_EQ(data.netIncomeDelta.deltaPct, 133.3);

  ASSERT_EQ(data.topExpenses.size(), 1u) << "placeholders are no top expense";
  EXPECT_EQ(data.topExpenses[0].accountId, cogs);
  EXPECT_EQ(data.topExpenses[0].name, "Stock");
  EXPECT_EQ(data.topExpenses[0].total, 400);
}

// Nine accounts, alternating between expense and other_expense, spend 100 through 900. The
// refunded account nets to -30, and the large spend falls before the window.
TEST_F(DashboardTest, TopExpensesArePositiveAndAtMostEight) {
  std::vector<int64_t> expenses;
  for (int i = 1; i <= 9; ++i) {
    int64_t id = book_.addAccount("T60" + std::to_string(i), "Expense " + std::to_string(i),
                                  i % 2 == 0 ? "expense" : "other_expense");
    book_.addEntry("2025-01-10", "spend", "manual", {{id, i * 100, 0}, {bank_, 0, i * 100}});
    expenses.push_back(id);
  }
  int64_t refunded = book_.addAccount("T6500", "Refunded", "expense");
  book_.addEntry("2025-01-11", "spend", "manual", {{refunded, 50, 0}, {bank_, 0, 50}});
  book_.addEntry("2025-01-12", "refund", "manual", {{bank_, 80, 0}, {refunded, 0, 80}});
  book_.addEntry("2024-03-01", "before", "manual", {{expenses[0], 10000, 0}, {bank_, 0, 10000}});

  auto data = dashboard();
  ASSERT_EQ(data.topExpenses.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    // The eight results are the accounts from 900 down to 200, largest first. The 100 account is
    // cut and the negative refunded account never appears.
    EXPECT_EQ(data.topExpenses[i].accountId, expenses[8 - i]);
    EXPECT_EQ(data.topExpenses[i].total, static_cast<int64_t>(900 - i * 100));
  }
}

// The placeholder asset, despite its 999999, is not among the five sparklines, and the smallest of
// the four small assets (10) is cut.
TEST_F(DashboardTest, SparklinesOfTheLargestBalances) {
  int64_t header = book_.addAccount("T1900", "Header", "asset", true);
  book_.addEntry("2023-01-01", "opening", "manual", {{bank_, 100000, 0}, {sales_, 0, 100000}});
  book_.addEntry("2024-12-05", "card", "manual", {{sales_, 12000, 0}, {card_, 0, 12000}});
  book_.addEntry("2025-03-20", "later this month", "manual", {{bank_, 500, 0}, {sales_, 0, 500}});
  book_.addEntry("2025-04-02", "next month", "manual", {{bank_, 7, 0}, {sales_, 0, 7}});
  book_.addEntry("2025-01-01", "header", "manual", {{header, 999999, 0}, {sales_, 0, 999999}});
  for (int i = 0; i < 4; ++i) {
    int64_t id = book_.addAccount("T12" + std::to_string(i), "Small " + std::to_string(i), "asset");
    book_.addEntry("2025-01-01", "small", "manual", {{id, 10 + i, 0}, {sales_, 0, 10 + i}});
  }

  auto data = dashboard();
  ASSERT_EQ(data.sparklines.size(), 5u);
  const auto& bank = data.sparklines[0];
  EXPECT_EQ(bank.accountId, bank_);
  EXPECT_EQ(bank.name, "Bank");
  EXPECT_EQ(bank.accountType, "asset");
  // The balance counts the April line after the pinned today, which gives 100000 + 500 + 7.
  EXPECT_EQ(bank.balance, 100507) << "lines after today count";
  ASSERT_EQ(bank.points.size(), 12u);
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(bank.points[i], 100000);
  // Point 11 holds the line from the 20th of March but not the April one, because points run to
  // each month's last day.
  EXPECT_EQ(bank.points[11], 100500) << "the current month's point runs to its last day";

  const auto& card = data.sparklines[1];
  EXPECT_EQ(card.accountId, card_);
  EXPECT_EQ(card.accountType, "liability");
  EXPECT_EQ(card.balance, 12000);
  // The card credit in December shows as -12000 from point 8 onward, while its card balance is a
  // positive 12000.
  const std::vector<int64_t> cardPoints = {0, 0, 0, 0, 0, 0, 0, 0, -12000, -12000, -12000, -12000};
  EXPECT_EQ(card.points, cardPoints) << "points keep the raw sign";

  for (size_t i = 2; i < 5; ++i) {
    EXPECT_EQ(data.sparklines[i].name, "Small " + std::to_string(5 - i)) << "largest first";
  }
  // Small 3 has 13; it is 0 at December's end and 13 from January on, because its line is dated
  // the first of January.
  EXPECT_EQ(data.sparklines[2].points.back(), 13);
  EXPECT_EQ(data.sparklines[2].points[8], 0) << "December is before the line";
  EXPECT_EQ(data.sparklines[2].points[9], 13);
}

// Uses accounts from the book's own chart, looked up by code. The import row naming bank_ puts
// T1000 on the cash list, the building bought on card is not listed, and Checking shows 700
// because its 300 line after today also counts.
TEST_F(DashboardTest, CashAccountsByCodeWithTheirBalances) {
  int64_t checking = book_.accountId("1010");
  int64_t buildings = book_.accountId("1530");
  book_.insert("INSERT INTO imports (filename, account_id, format) VALUES ('s.csv', ?, 'generic')",
               bank_);
  book_.addEntry("2025-01-02", "deposit", "manual", {{checking, 1000, 0}, {sales_, 0, 1000}});
  book_.addEntry("2025-01-03", "bank", "manual", {{bank_, 250, 0}, {sales_, 0, 250}});
  book_.addEntry("2025-01-04", "bought", "manual", {{buildings, 4000000, 0}, {card_, 0, 4000000}});
  book_.addEntry("2025-04-01", "future", "manual", {{checking, 0, 300}, {sales_, 300, 0}});

  auto data = dashboard();
  std::vector<std::string> listed;
  for (const auto& account : data.cashAccounts) {
    listed.push_back(account.code + " " + account.name + " " + std::to_string(account.balance));
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"1010 Checking 700", "1020 Savings 0",
                                              "1030 Stripe 0", "T1000 Bank 250"}));
  EXPECT_EQ(data.cashAccounts[0].accountId, checking);

  // Once the import is removed and account 1000 is made an equity account, no account is listed as
  // cash at all.
  book_.exec("DELETE FROM imports");
  book_.exec("UPDATE accounts SET account_type = 'equity' WHERE code = '1000'");
  EXPECT_TRUE(dashboard().cashAccounts.empty()) << "a header that is no asset holds no cash";
}

// The five cards add every account of their exact type as the chart signs it: placeholders,
// inactive and future-dated lines included; cogs and the other_ types have no card.
TEST_F(DashboardTest, TypeBalancesAddTheChartsSignedBalances) {
  const int64_t heading = book_.addAccount("T1900", "Heading", "asset", true);
  const int64_t closed = book_.addAccount("T1950", "Closed", "asset", false, false);
  const int64_t owner = book_.addAccount("T3000", "Owner", "equity");
  const int64_t fuel = book_.addAccount("T6000", "Fuel", "expense");
  const int64_t goods = book_.addAccount("T5000", "Goods", "cogs");
  book_.addEntry("2025-01-02", "capital", "manual", {{bank_, 100000, 0}, {owner, 0, 100000}});
  book_.addEntry("2025-01-03", "sale", "manual", {{bank_, 5000, 0}, {sales_, 0, 5000}});
  book_.addEntry("2025-01-04", "fuel", "manual", {{fuel, 1200, 0}, {card_, 0, 1200}});
  book_.addEntry("2025-01-05", "goods", "manual", {{goods, 700, 0}, {bank_, 0, 700}});
  book_.addEntry("2025-01-06", "interest", "manual", {{heading, 30, 0}, {interest_, 0, 30}});
  book_.addEntry("2026-01-07", "future refund", "manual", {{closed, 0, 200}, {fuel, 200, 0}});

  const auto balances = dashboard().typeBalances;
  // Asset adds bank (100000 + 5000 - 700), the placeholder heading's 30 and the inactive account's
  // future -200.
  EXPECT_EQ(balances.asset, 100000 + 5000 - 700 + 30 - 200);
  EXPECT_EQ(balances.liability, 1200);
  EXPECT_EQ(balances.equity, 100000);
  EXPECT_EQ(balances.income, 5000);
  // Expense is fuel's 1200 plus the 200 that the future refund debits to fuel; goods, as cogs, is
  // on no card.
  EXPECT_EQ(balances.expense, 1400);
}

}  // namespace
}  // namespace tallyfox::store
