/*
 * Checks the JSON trial balance and profit-and-loss-by-month reports against hand-worked books,
 * each test building its own served book. Refusals are compared with the exact response text,
 * including key order and the trailing newline. The reports are parsed with ordered_json so key
 * order can be checked as well. The by-month test ties every month column, row total and section
 * total to the plain profit-and-loss report over the same dates.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testutil/served_book.h"

namespace tallyfox::handler {
namespace {

using nlohmann::ordered_json;

// Dates must be real and zero-padded: 30 February, a month written without its leading zero, a
// word and month 13 are all refused with 400.
TEST(AccountantReports, RefusedRequests) {
  testutil::ServedBook book;
  struct Case {
    const char* target;
    const char* error;
  };
  const Case kCases[] = {
      {"/api/reports/trial-balance", "as_of query parameter is required"},
      {"/api/reports/trial-balance?as_of=2025-02-30", "invalid date: 2025-02-30"},
      {"/api/reports/trial-balance?as_of=2025-1-01", "invalid date: 2025-1-01"},
      {"/api/reports/pnl-by-month?from=2025-01-01", "from and to query parameters are required"},
      {"/api/reports/pnl-by-month?from=2025-01-01&to=tomorrow", "invalid date: tomorrow"},
      {"/api/reports/pnl-by-month?from=2025-13-01&to=2025-12-31", "invalid date: 2025-13-01"},
      {"/api/reports/pnl-by-month?from=2015-01-01&to=2025-01-01",
       "range spans more than 120 months"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    auto reply = book.get(c.target);
    EXPECT_EQ(reply.status, 400);
    // raw must match byte for byte: the error object alone, then a newline.
    EXPECT_EQ(reply.raw, ordered_json({{"error", c.error}}).dump() + "\n");
  }
  // 120 months exactly is allowed.
  EXPECT_EQ(book.get("/api/reports/pnl-by-month?from=2015-01-31&to=2024-12-01").status, 200);
}

// Every account type, a placeholder and an inactive account holding balances, and a reversed
// entry: the columns still balance and each account sits on its natural side.
TEST(AccountantReports, TrialBalanceBalances) {
  testutil::ServedBook book;
  const char* const kTypes[] = {"asset", "liability",    "equity",        "income",
                                "cogs",  "other_income", "other_expense", "expense"};
  std::vector<int64_t> ids;
  // Account i takes type kTypes[i]. T6 (other_expense) is the placeholder and T7 (expense) the
  // inactive account, and both still carry balances below.
  for (int i = 0; i < 8; ++i) {
    ids.push_back(book.addAccount("T" + std::to_string(i), std::string("Acct ") + kTypes[i],
                                  kTypes[i], /*placeholder=*/i == 6, /*active=*/i != 7));
  }
  const int64_t bank = ids[0];
  book.addEntry("2025-01-10", "capital", "manual", {{bank, 100000, 0}, {ids[2], 0, 100000}});
  book.addEntry("2025-02-10", "loan", "manual", {{bank, 50000, 0}, {ids[1], 0, 50000}});
  book.addEntry("2025-03-10", "sale", "manual", {{bank, 30000, 0}, {ids[3], 0, 30000}});
  book.addEntry("2025-03-11", "stock", "manual", {{ids[4], 8000, 0}, {bank, 0, 8000}});
  book.addEntry("2025-03-12", "interest", "manual", {{bank, 700, 0}, {ids[5], 0, 700}});
  book.addEntry("2025-03-13", "fee", "manual", {{ids[6], 300, 0}, {bank, 0, 300}});
  book.addEntry("2025-03-14", "rent", "manual", {{ids[7], 1200, 0}, {bank, 0, 1200}});
  int64_t wrong =
      book.addEntry("2025-03-15", "wrong", "manual", {{ids[7], 999, 0}, {bank, 0, 999}});
  // Reversing answers 201.
  ASSERT_EQ(book.call("POST", "/api/journal-entries/" + std::to_string(wrong) + "/reverse").status,
            201);
  // Dated 2026, so the 2025 report leaves it out.
  book.addEntry("2026-01-01", "after", "manual", {{bank, 5, 0}, {ids[3], 0, 5}});

  auto reply = book.get("/api/reports/trial-balance?as_of=2025-12-31");
  ASSERT_EQ(reply.status, 200) << reply.raw;
  auto report = ordered_json::parse(reply.raw);
  std::vector<std::string> keys;
  for (const auto& [key, value] : report.items()) keys.push_back(key);
  // The report object's key order is part of what is checked.
  EXPECT_EQ(keys, (std::vector<std::string>{"as_of", "rows", "total_debit", "total_credit"}));
  struct Row {
    const char* code;
    int64_t debit;
    int64_t credit;
  };
  // Bank: 100000 + 50000 + 30000 - 8000 + 700 - 300 - 1200 = 171200 debit. Each other account sits
  // on its own natural side, and both columns total 180700.
  const Row kRows[] = {{"T0", 171200, 0}, {"T1", 0, 50000}, {"T2", 0, 100000}, {"T3", 0, 30000},
                       {"T4", 8000, 0},   {"T5", 0, 700},   {"T6", 300, 0},    {"T7", 1200, 0}};
  ASSERT_EQ(report["rows"].size(), std::size(kRows)) << reply.raw;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(kRows[i].code);
    const auto& row = report["rows"][i];
    EXPECT_EQ(row["account_id"], ids[i]);
    EXPECT_EQ(row["code"], kRows[i].code);
    EXPECT_EQ(row["account_type"], kTypes[i]);
    EXPECT_EQ(row["debit"], kRows[i].debit);
    EXPECT_EQ(row["credit"], kRows[i].credit);
  }
  EXPECT_EQ(report["total_debit"], 180700);
  EXPECT_EQ(report["total_credit"], 180700);

  // Before any entry, the report is the empty form with zero totals, compared as exact text.
  EXPECT_EQ(book.get("/api/reports/trial-balance?as_of=2024-12-31").raw,
            R"({"as_of":"2024-12-31","rows":[],"total_debit":0,"total_credit":0})"
            "\n");
}

// Month columns add up to the total column, which equals the profit and loss of the same range,
// for ranges that start and end mid-month.
TEST(AccountantReports, PnLByMonthAddsUpToPnL) {
  testutil::ServedBook book;
  int64_t bank = book.addAccount("T1000", "Bank", "asset");
  int64_t sales = book.addAccount("T4000", "Sales", "income");
  int64_t stock = book.addAccount("T5000", "Stock", "cogs");
  int64_t rent = book.addAccount("T6000", "Rent", "expense");
  int64_t interest = book.addAccount("T7000", "Interest", "other_income");
  int64_t fines = book.addAccount("T8000", "Fines", "other_expense");
  const struct {
    const char* date;
    int64_t account;
    int64_t amount;  // debit to the account when positive
  } kEntries[] = {
      {"2025-01-14", sales, -1000},   // before the range
      {"2025-01-15", sales, -20000},  // the range's first day
      {"2025-01-31", rent, 5000},    {"2025-02-01", stock, 3000}, {"2025-02-28", interest, -40},
      {"2025-03-03", sales, -7000},  {"2025-03-03", sales, 500},  {"2025-03-20", fines, 90},
      {"2025-03-20", rent, 5000},  // the range's last day
      {"2025-03-21", rent, 777},   // after it
  };
  for (const auto& e : kEntries) {
    const int64_t debit = e.amount > 0 ? e.amount : 0;
    const int64_t credit = e.amount < 0 ? -e.amount : 0;
    // The bank always takes the opposite side, so a credit to sales is a debit to the bank.
    book.addEntry(e.date, "x", "manual", {{e.account, debit, credit}, {bank, credit, debit}});
  }

  auto reply = book.get("/api/reports/pnl-by-month?from=2025-01-15&to=2025-03-20");
  ASSERT_EQ(reply.status, 200) << reply.raw;
  auto report = ordered_json::parse(reply.raw);
  auto pnl = ordered_json::parse(book.get("/api/reports/pnl?from=2025-01-15&to=2025-03-20").raw);
  EXPECT_EQ(report["months"], ordered_json::parse(R"(["2025-01","2025-02","2025-03"])"));

  struct Section {
    const char* type;
    const char* label;
    const char* pnlRows;
    const char* pnlTotal;
    const char* totals;
  };
  // Sections come in this order with these labels, each mapped to its P&L keys. Income shows as
  // positive; March's 7000 credit less its 500 debit gives 6500.
  const Section kSections[] = {
      {"income", "Income", "income", "total_income", "[20000,0,6500]"},
      {"cogs", "Cost of Goods Sold", "cogs", "total_cogs", "[0,3000,0]"},
      {"expense", "Expenses", "expenses", "total_expenses", "[5000,0,5000]"},
      {"other_income", "Other Income", "other_income", "total_other_income", "[0,40,0]"},
      {"other_expense", "Other Expenses", "other_expense", "total_other_expense", "[0,0,90]"},
  };
  ASSERT_EQ(report["sections"].size(), 5u);
  for (size_t s = 0; s < 5; ++s) {
    const auto& want = kSections[s];
    SCOPED_TRACE(want.type);
    const auto& section = report["sections"][s];
    EXPECT_EQ(section["type"], want.type);
    EXPECT_EQ(section["label"], want.label);
    EXPECT_EQ(section["totals"], ordered_json::parse(want.totals));
    // A section's total, and each of its rows in order, must equal the P&L's.
    EXPECT_EQ(section["total"], pnl[want.pnlTotal]);
    ASSERT_EQ(section["rows"].size(), pnl[want.pnlRows].size());
    for (size_t r = 0; r < section["rows"].size(); ++r) {
      const auto& row = section["rows"][r];
      int64_t sum = 0;
      for (const auto& amount : row["amounts"]) sum += amount.get<int64_t>();
      EXPECT_EQ(row["total"], sum);
      EXPECT_EQ(row["account_id"], pnl[want.pnlRows][r]["account_id"]);
      EXPECT_EQ(row["total"], pnl[want.pnlRows][r]["balance"]);
    }
  }
  // Net income per month is income plus other income less cogs, expenses and other expenses:
  // January 20000 - 5000 = 15000, February 40 - 3000 = -2960, March 6500 - 5000 - 90 = 1410.
  EXPECT_EQ(report["net_income"], ordered_json::parse("[15000,-2960,1410]"));
  EXPECT_EQ(report["net_income_total"], pnl["net_income"]);

  // A `to` before `from` gives an empty month list but still keeps all five sections, each with no
  // rows.
  auto empty =
      ordered_json::parse(book.get("/api/reports/pnl-by-month?from=2025-04-02&to=2025-04-01").raw);
  EXPECT_EQ(empty["months"], ordered_json::array());
  ASSERT_EQ(empty["sections"].size(), 5u);
  EXPECT_EQ(empty["sections"][4]["rows"], ordered_json::array());
  EXPECT_EQ(empty["net_income"], ordered_json::array());
}

}  // namespace
}  // namespace tallyfox::handler
