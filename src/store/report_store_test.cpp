/*
 * Tests ReportStore against a temporary book holding one account of each type, plus an inactive
 * income account and a placeholder expense. Each test posts balanced entries, each line an account
 * with a debit and a credit amount, then checks a report's totals and rows. The expected figures
 * are worked out by hand from those entries, so changing an entry means reworking every case that
 * covers its date.
 */
#include "store/report_store.h"

#include <gtest/gtest.h>

#include "testutil/temp_book.h"

namespace tallyfox::store {
namespace {

using testutil::LineRow;

// A code, a signed balance: how a statement row is compared.
struct Row {
  std::string code;
  int64_t balance;
  // The defaulted comparison checks code, then balance, so comparing vectors of rows also checks
  // their order.
  bool operator==(const Row&) const = default;
};

// Keeps each row's code and balance in report order, so an expectation also checks that rows are
// sorted by code.
std::vector<Row> rowsOf(const std::vector<model::AccountTotal>& totals) {
  std::vector<Row> rows;
  for (const auto& total : totals) rows.push_back({total.code, total.balance});
  return rows;
}

// Members are initialised in declaration order: book_ must come before reports_ and the account
// ids, which are created while the fixture is built.
class ReportStoreTest : public ::testing::Test {
 protected:
  int64_t account(const std::string& code, const std::string& type, bool placeholder = false,
                  bool active = true) {
    // Each account's name is "Account " plus its code, which the profit and loss test checks.
    return book_.addAccount(code, "Account " + code, type, placeholder, active);
  }

  testutil::TempBook book_;
  ReportStore reports_{book_.db()};
  int64_t bank_ = account("T1000", "asset");
  int64_t card_ = account("T2000", "liability");
  int64_t capital_ = account("T3000", "equity");
  int64_t sales_ = account("T4000", "income");
  // Inactive, yet its 300 in April still counts in the profit and loss.
  int64_t oldSales_ = account("T4100", "income", false, false);
  int64_t materials_ = account("T5000", "cogs");
  int64_t rent_ = account("T6000", "expense");
  int64_t supplies_ = account("T6100", "expense");
  // A placeholder: the profit and loss leaves it out of both rows and totals, but the balance
  // sheet counts it in net income.
  int64_t header_ = account("T6900", "expense", true);
  int64_t interest_ = account("T7000", "other_income");
  int64_t penalties_ = account("T8000", "other_expense");
};

TEST_F(ReportStoreTest, ProfitAndLossByRange) {
  book_.addEntry("2024-01-15", "sale", "manual", {{bank_, 100000, 0}, {sales_, 0, 100000}});
  book_.addEntry("2024-01-20", "rent", "manual", {{rent_, 40000, 0}, {bank_, 0, 40000}});
  // This 999 is left out of January's expenses (40000) because header_ is a placeholder.
  book_.addEntry("2024-01-21", "header", "manual", {{header_, 999, 0}, {bank_, 0, 999}});
  book_.addEntry("2024-02-10", "stock", "manual", {{materials_, 30000, 0}, {bank_, 0, 30000}});
  book_.addEntry("2024-03-01", "rent", "manual", {{rent_, 1000, 0}, {bank_, 0, 1000}});
  // Reverses the 1 March rent, so rent nets to 0 in March and gets no row there.
  book_.addEntry("2024-03-02", "rent back", "manual", {{bank_, 1000, 0}, {rent_, 0, 1000}});
  // A credit on an expense gives expenses of -700, which raises March's net income to 700.
  book_.addEntry("2024-03-05", "refund", "manual", {{bank_, 700, 0}, {supplies_, 0, 700}});
  book_.addEntry("2024-04-01", "interest", "import", {{bank_, 500, 0}, {interest_, 0, 500}});
  book_.addEntry("2024-04-02", "penalty", "manual", {{penalties_, 200, 0}, {card_, 0, 200}});
  book_.addEntry("2024-04-03", "old", "manual", {{bank_, 300, 0}, {oldSales_, 0, 300}});

  struct Case {
    const char* name;
    std::string from, to;
    int64_t income, cogs, gross, expenses, otherIncome, otherExpense, net;
  };
  // Net income is gross profit less expenses plus other income less other expense; in April that
  // is 300 - 0 + 500 - 200 = 600. For 20 January to 10 February, the rent on the 20th and the
  // stock on the 10th both count, while the sale on the 15th does not: gross -30000, net -70000.
  // Reversed dates give zeros, not an error.
  const Case kCases[] = {
      {"income against an expense", "2024-01-01", "2024-01-31", 100000, 0, 100000, 40000, 0, 0,
       60000},
      {"cost of goods lowers the gross profit", "2024-01-01", "2024-02-29", 100000, 30000, 70000,
       40000, 0, 0, 30000},
      {"a net credit on an expense is negative", "2024-03-01", "2024-03-31", 0, 0, 0, -700, 0, 0,
       700},
      {"other sections and inactive accounts", "2024-04-01", "2024-04-30", 300, 0, 300, 0, 500, 200,
       600},
      {"both ends included", "2024-01-20", "2024-02-10", 0, 30000, -30000, 40000, 0, 0, -70000},
      {"no activity", "2025-01-01", "2025-12-31", 0, 0, 0, 0, 0, 0, 0},
      {"from after to", "2024-12-31", "2024-01-01", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto report = reports_.PnL(c.from, c.to);
    // A failed result prints its message, and the assertion ends the whole test, not just this
    // case.
    ASSERT_TRUE(report) << report.error().message;
    // The range is echoed as given, even when reversed.
    EXPECT_EQ(report->from, c.from);
    EXPECT_EQ(report->to, c.to);
    EXPECT_EQ(report->totalIncome, c.income);
    EXPECT_EQ(report->totalCogs, c.cogs);
    EXPECT_EQ(report->grossProfit, c.gross);
    EXPECT_EQ(report->totalExpenses, c.expenses);
    EXPECT_EQ(report->totalOtherIncome, c.otherIncome);
    EXPECT_EQ(report->totalOtherExpense, c.otherExpense);
    EXPECT_EQ(report->netIncome, c.net);
  }

  // Over the year, rent is 40000 + 1000 - 1000 = 40000; supplies keep their -700 row because it is
  // non-zero.
  auto year = reports_.PnL("2024-01-01", "2024-12-31");
  ASSERT_TRUE(year) << year.error().message;
  EXPECT_EQ(rowsOf(year->income), (std::vector<Row>{{"T4000", 100000}, {"T4100", 300}}));
  EXPECT_EQ(rowsOf(year->cogs), (std::vector<Row>{{"T5000", 30000}}));
  EXPECT_EQ(rowsOf(year->expenses), (std::vector<Row>{{"T6000", 40000}, {"T6100", -700}}))
      << "the placeholder is left out";
  EXPECT_EQ(rowsOf(year->otherIncome), (std::vector<Row>{{"T7000", 500}}));
  EXPECT_EQ(rowsOf(year->otherExpense), (std::vector<Row>{{"T8000", 200}}));
  EXPECT_EQ(year->income[0].accountId, sales_);
  EXPECT_EQ(year->income[0].name, "Account T4000");
  EXPECT_EQ(year->income[0].accountType, "income");

  // Rent nets to 0 in March and drops out; the -700 remains.
  auto march = reports_.PnL("2024-03-01", "2024-03-31");
  ASSERT_TRUE(march);
  EXPECT_EQ(rowsOf(march->expenses), (std::vector<Row>{{"T6100", -700}}))
      << "rent nets to 0 in March";
}

TEST_F(ReportStoreTest, BalanceSheetOfOwnersMoney) {
  book_.addEntry("2024-01-01", "capital", "manual", {{bank_, 5000, 0}, {capital_, 0, 5000}});
  // With no profit and loss lines, net income is 0 and equity's total is just the capital.
  auto sheet = reports_.BalanceSheet("2024-12-31");
  ASSERT_TRUE(sheet) << sheet.error().message;
  EXPECT_EQ(sheet->asOf, "2024-12-31");
  EXPECT_EQ(rowsOf(sheet->assets), (std::vector<Row>{{"T1000", 5000}}));
  EXPECT_TRUE(sheet->liabilities.empty());
  EXPECT_EQ(rowsOf(sheet->equity), (std::vector<Row>{{"T3000", 5000}}));
  EXPECT_EQ(sheet->totalAssets, 5000);
  EXPECT_EQ(sheet->totalLiabilities, 0);
  EXPECT_EQ(sheet->totalEquity, 5000);
  EXPECT_EQ(sheet->netIncome, 0);
}

TEST_F(ReportStoreTest, BalanceSheetCarriesEveryEarlierResultIntoEquity) {
  // A placeholder asset; its -100 balance is neither an asset row nor part of totalAssets.
  int64_t bankHeader = account("T1900", "asset", true);
  book_.addEntry("2022-06-01", "capital", "manual", {{bank_, 10000, 0}, {capital_, 0, 10000}});
  book_.addEntry("2022-07-01", "old sale", "manual", {{bank_, 2000, 0}, {sales_, 0, 2000}});
  book_.addEntry("2023-03-01", "card rent", "manual", {{rent_, 1500, 0}, {card_, 0, 1500}});
  // Both sides are placeholders, yet the -100 on the expense still lowers net income.
  book_.addEntry("2024-01-10", "header", "manual", {{header_, 100, 0}, {bankHeader, 0, 100}});
  book_.addEntry("2024-02-01", "interest", "manual", {{bank_, 50, 0}, {interest_, 0, 50}});
  // Both later entries fall after the 30 April as-of date and are ignored there.
  book_.addEntry("2024-05-01", "later", "manual", {{bank_, 9000, 0}, {sales_, 0, 9000}});
  book_.addEntry("2024-05-02", "card paid", "manual", {{card_, 1500, 0}, {bank_, 0, 1500}});

  auto sheet = reports_.BalanceSheet("2024-04-30");
  ASSERT_TRUE(sheet) << sheet.error().message;
  // Bank holds 10000 + 2000 + 50 = 12050 by 30 April.
  EXPECT_EQ(rowsOf(sheet->assets), (std::vector<Row>{{"T1000", 12050}}))
      << "the placeholder's -100 is not a row";
  EXPECT_EQ(rowsOf(sheet->liabilities), (std::vector<Row>{{"T2000", 1500}}));
  EXPECT_EQ(rowsOf(sheet->equity), (std::vector<Row>{{"T3000", 10000}}));
  // Net income counts lines from 2022 and 2023, and the placeholder's 100.
  EXPECT_EQ(sheet->netIncome, 2000 - 1500 - 100 + 50) << "earlier years and placeholders count";
  EXPECT_EQ(sheet->totalAssets, 12050);
  EXPECT_EQ(sheet->totalLiabilities, 1500);
  // Equity's total is capital plus net income: 10000 + 450.
  EXPECT_EQ(sheet->totalEquity, 10000 + 450);

  auto paid = reports_.BalanceSheet("2024-05-02");
  ASSERT_TRUE(paid);
  EXPECT_TRUE(paid->liabilities.empty()) << "a settled card is left out";
  // By 2 May the card nets to 0 and the later sale adds 9000: 450 + 9000 = 9450.
  EXPECT_EQ(paid->netIncome, 9450);
}

// The net income splits at 1 January of the as-of year: earlier years are retained, the rest is
// the year's own; the parts always add up to the whole and leave equity's total as it was.
TEST_F(ReportStoreTest, BalanceSheetSplitsTheNetIncomeAtTheYearStart) {
  // The as-of years in the cases below split these entries: 2023 sums to 2000 - 700 = 1300.
  book_.addEntry("2023-06-01", "sale", "manual", {{bank_, 2000, 0}, {sales_, 0, 2000}});
  book_.addEntry("2023-12-31", "rent", "manual", {{rent_, 700, 0}, {bank_, 0, 700}});
  // Dated exactly on 1 January, so it is current-year income for a 2024 as-of date: 1300 retained
  // + 300.
  book_.addEntry("2024-01-01", "sale", "manual", {{bank_, 300, 0}, {sales_, 0, 300}});
  // A placeholder, still counted: 2024's own result is 300 - 100 + 50 = 250.
  book_.addEntry("2024-03-01", "header", "manual", {{header_, 100, 0}, {bank_, 0, 100}});
  book_.addEntry("2024-12-31", "interest", "manual", {{bank_, 50, 0}, {interest_, 0, 50}});
  book_.addEntry("2025-02-01", "sale", "manual", {{bank_, 9000, 0}, {sales_, 0, 9000}});
  book_.addEntry("2025-02-02", "capital", "manual", {{bank_, 500, 0}, {capital_, 0, 500}});

  struct Case {
    const char* asOf;
    int64_t netIncome;
    int64_t retained;
    int64_t currentYear;
  };
  const Case kCases[] = {
      {"2022-12-31", 0, 0, 0},         {"2023-12-31", 1300, 0, 1300},
      {"2024-01-01", 1600, 1300, 300}, {"2024-12-31", 1550, 1300, 250},
      {"2025-01-31", 1550, 1550, 0},   {"2025-12-31", 10550, 1550, 9000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.asOf);
    auto sheet = reports_.BalanceSheet(c.asOf);
    ASSERT_TRUE(sheet) << sheet.error().message;
    EXPECT_EQ(sheet->netIncome, c.netIncome);
    EXPECT_EQ(sheet->retainedEarnings, c.retained);
    EXPECT_EQ(sheet->currentYearNetIncome, c.currentYear);
    // Dates are ISO strings, so text comparison orders them by date; the capital counts from 2
    // February 2025. Equity therefore equals capital plus net income whatever the split.
    const int64_t capital = std::string_view(c.asOf) >= "2025-02-02" ? 500 : 0;
    EXPECT_EQ(sheet->totalEquity, capital + c.netIncome);
  }
}

}  // namespace
}  // namespace tallyfox::store
