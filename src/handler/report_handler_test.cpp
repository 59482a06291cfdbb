/*
 * Exercises the report endpoints end to end through testutil::ServedBook, which answers requests
 * against a seeded book. The tests cover missing dates, the exact JSON of empty and filled
 * statements, and the dashboard's fields and their order. They also cover 500 answers that name
 * the total or account whose sum leaves 64 bits. ordered_json keeps keys in the order the server
 * wrote them, so keysOf checks field order, not just presence.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <tuple>

#include "testutil/served_book.h"
#include "util/time.h"

namespace tallyfox::handler {
namespace {

using nlohmann::ordered_json;

std::vector<std::string> keysOf(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

class ReportEndpoints : public ::testing::Test {
 protected:
  // Unpins the date after every test, so a today pinned by one test never leaks into the next.
  void TearDown() override { util::pinTodayForTesting(std::nullopt); }

  testutil::ServedBook book_;
};

TEST_F(ReportEndpoints, RequiredDates) {
  struct Case {
    const char* target;
    const char* error;
  };
  // All cases hit unchecked JSON reports, so only missing or empty values are refused; an empty
  // from counts as missing.
  const Case kCases[] = {
      {"/api/reports/pnl", "from and to query parameters are required"},
      {"/api/reports/pnl?from=2024-01-01", "from and to query parameters are required"},
      {"/api/reports/pnl?to=2024-01-01", "from and to query parameters are required"},
      {"/api/reports/pnl?from=&to=2024-01-01", "from and to query parameters are required"},
      {"/api/reports/balance-sheet", "as_of query parameter is required"},
      {"/api/reports/balance-sheet?as_of=", "as_of query parameter is required"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    auto answer = book_.get(c.target);
    EXPECT_EQ(answer.status, 400);
    // The error body is compared byte for byte, trailing newline included.
    EXPECT_EQ(answer.raw, ordered_json({{"error", c.error}}).dump() + "\n");
  }
}

TEST_F(ReportEndpoints, EmptySectionsAreNull) {
  auto pnl = book_.get("/api/reports/pnl?from=2024-01-01&to=2024-12-31");
  EXPECT_EQ(pnl.status, 200);
  // An empty section is null, not an empty array, while its total stays 0.
  EXPECT_EQ(pnl.raw,
            R"({"from":"2024-01-01","to":"2024-12-31","income":null,"cogs":null,"expenses":null,)"
            R"("other_income":null,"other_expense":null,"total_income":0,"total_cogs":0,)"
            R"("gross_profit":0,"total_expenses":0,"total_other_income":0,)"
            R"("total_other_expense":0,"net_income":0})"
            "\n");
  auto sheet = book_.get("/api/reports/balance-sheet?as_of=2024-12-31");
  EXPECT_EQ(sheet.status, 200);
  EXPECT_EQ(sheet.raw, R"({"as_of":"2024-12-31","assets":null,"liabilities":null,"equity":null,)"
                       R"("total_assets":0,"total_liabilities":0,"total_equity":0,"net_income":0,)"
                       R"("retained_earnings":0,"current_year_net_income":0})"
                       "\n");
}

TEST_F(ReportEndpoints, StatementRows) {
  int64_t bank = book_.addAccount("T1000", "Bank", "asset");
  int64_t sales = book_.addAccount("T4000", "Sales", "income");
  // A 2500 sale: bank debited, sales credited, on the single day both reports cover.
  book_.addEntry("2024-05-01", "sale", "import", {{bank, 2500, 0}, {sales, 0, 2500}});

  // from and to on the same day still include that day's entry.
  auto pnl = ordered_json::parse(book_.get("/api/reports/pnl?from=2024-05-01&to=2024-05-01").raw);
  EXPECT_EQ(pnl["income"],
            ordered_json::parse(
                R"([{"account_id":)" + std::to_string(sales) +
                R"(,"code":"T4000","name":"Sales","account_type":"income","balance":2500}])"));
  EXPECT_EQ(pnl["net_income"], 2500);

  auto sheet = ordered_json::parse(book_.get("/api/reports/balance-sheet?as_of=2024-05-01").raw);
  EXPECT_EQ(sheet["assets"][0]["balance"], 2500);
  // No equity account has rows, yet total_equity is 2500: retained_earnings 0 plus
  // current_year_net_income 2500 from the sale.
  EXPECT_EQ(sheet["equity"], nullptr);
  EXPECT_EQ(sheet["total_equity"], 2500);
  EXPECT_EQ(sheet["retained_earnings"], 0);
  EXPECT_EQ(sheet["current_year_net_income"], 2500);
}

TEST_F(ReportEndpoints, DashboardOfAnEmptyBook) {
  util::pinTodayForTesting("2026-03-31");
  auto answer = book_.get("/api/reports/dashboard");
  ASSERT_EQ(answer.status, 200) << answer.raw;
  auto data = ordered_json::parse(answer.raw);
  EXPECT_EQ(keysOf(data), (std::vector<std::string>{
                              "months", "top_expenses", "revenue_delta", "expense_delta",
                              "net_income_delta", "sparklines", "cash_accounts", "type_balances"}));
  // With today pinned to 2026-03-31 the months run from 2025-04 to 2026-03, oldest first, twelve
  // in all.
  ASSERT_EQ(data["months"].size(), 12u);
  EXPECT_EQ(data["months"][0],
            ordered_json::parse(
                R"({"month":"2025-04","total_income":0,"total_expense":0,"net_cash_flow":0})"));
  EXPECT_EQ(data["months"][11]["month"], "2026-03");
  EXPECT_EQ(data["top_expenses"], nullptr);
  EXPECT_EQ(data["sparklines"], nullptr);
  // The seeded book lists Checking 1010 as a cash account with balance 0.
  EXPECT_EQ(data["cash_accounts"][0].dump(),
            R"({"account_id":)" + std::to_string(book_.accountId("1010")) +
                R"(,"code":"1010","name":"Checking","balance":0})");
  // Once account 1000 is no longer a placeholder the list comes back empty, as [] rather than
  // null.
  book_.exec("UPDATE accounts SET placeholder = 0 WHERE code = '1000'");
  EXPECT_EQ(ordered_json::parse(book_.get("/api/reports/dashboard").raw)["cash_accounts"],
            ordered_json::array());
  // These checks read the first answer, taken before the update; with no activity every delta_pct
  // is 0.
  for (const char* card : {"revenue_delta", "expense_delta", "net_income_delta"}) {
    EXPECT_EQ(keysOf(data[card]),
              (std::vector<std::string>{"current_month", "previous_month", "delta_pct"}));
    EXPECT_EQ(data[card]["delta_pct"], 0);
  }
}

TEST_F(ReportEndpoints, DashboardLists) {
  util::pinTodayForTesting("2026-03-31");
  int64_t card = book_.addAccount("T2000", "Card", "liability");
  int64_t fuel = book_.addAccount("T6000", "Fuel", "expense");
  // A 12000 fuel expense paid by card, dated inside the pinned current month.
  book_.addEntry("2026-03-02", "fuel", "import", {{fuel, 12000, 0}, {card, 0, 12000}});

  auto data = ordered_json::parse(book_.get("/api/reports/dashboard").raw);
  EXPECT_EQ(data["top_expenses"], ordered_json::parse(R"([{"account_id":)" + std::to_string(fuel) +
                                                      R"(,"name":"Fuel","total":12000}])"));
  ASSERT_EQ(data["sparklines"].size(), 1u);
  const auto& sparkline = data["sparklines"][0];
  EXPECT_EQ(keysOf(sparkline),
            (std::vector<std::string>{"account_id", "name", "account_type", "balance", "points"}));
  // The sparkline's balance is 12000 while its last point is -12000; the test pins both signs.
  EXPECT_EQ(sparkline["balance"], 12000);
  EXPECT_EQ(sparkline["points"].back(), -12000);
  EXPECT_EQ(data["expense_delta"]["current_month"], 12000);
}

// A book written elsewhere may hold amounts whose totals leave 64 bits, each account's own
// sum still within them: the totals are refused by name instead of wrapping.
TEST(ReportTotals, TotalsBeyond64BitsAreRefusedByName) {
  const std::string kHuge = "4611686018427387905";  // 2^62 + 1
  // Each post adds one entry and two lines; the lines find their entry as MAX(id), so they must be
  // inserted right after it.
  auto post = [&](testutil::ServedBook& target, const char* debitCode, const char* creditCode,
                  const char* memo) {
    target.exec("INSERT INTO journal_entries (date, memo, source) VALUES ('2026-01-05', '" +
                std::string(memo) + "', 'manual')");
    for (const auto& [code, debit] :
         {std::pair{debitCode, kHuge + ", 0"}, std::pair{creditCode, "0, " + kHuge}}) {
      target.exec(
          "INSERT INTO journal_lines (entry_id, account_id, debit, credit, memo) VALUES "
          "((SELECT MAX(id) FROM journal_entries), (SELECT id FROM accounts WHERE code = '" +
          std::string(code) + "'), " + debit + ", '" + memo + "')");
    }
  };
  testutil::ServedBook book, queued;
  // 1010 and 1020 each get a debit of 2^62+1, so assets and income each total 2^63+2, past the
  // 2^63−1 an int64 holds.
  post(book, "1010", "4000", "Huge sale");
  post(book, "1020", "4100", "Huge service");
  // The queue's own sums already leave 64 bits here; its groups are added up in C++.
  post(queued, "9000", "1030", "SAME SHOP");
  post(queued, "9000", "1530", "SAME SHOP");

  struct Case {
    const testutil::ServedBook& book;
    const char* target;
    const char* error;
  };
  // Case holds a reference to its book, so kCases must not outlive book and queued.
  const Case kCases[] = {
      {book, "/api/reports/pnl?from=2026-01-01&to=2026-12-31", "total of income is out of range"},
      {book, "/api/reports/balance-sheet?as_of=2026-12-31", "total of asset is out of range"},
      {book, "/api/forecast", "total of cash accounts is out of range"},
      {queued, "/api/uncategorized/smart-batch", "total of group \"SAME SHOP\" is out of range"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    auto reply = c.book.call("GET", c.target);
    EXPECT_EQ(reply.status, 500) << reply.raw;
    // The error names the section or group whose total left range, not a bare overflow message.
    EXPECT_EQ(reply.body["error"], c.error) << reply.raw;
  }
}

// One account's own sum leaves 64 bits (a book written elsewhere): every balance of it answers
// which account, not SQLite's bare "integer overflow", and the running balance does not wrap.
TEST(ReportTotals, AnAccountWhoseSumLeaves64BitsIsNamed) {
  const std::string kHuge = "4611686018427387905";  // 2^62 + 1
  testutil::ServedBook book;
  // Checking gets +huge, -huge and +huge: by date the first two are both debits.
  const std::tuple<const char*, const char*, const char*> kEntries[] = {
      {"2026-03-01", "1010", "4000"},
      {"2026-03-02", "4000", "1010"},
      {"2026-01-01", "1010", "4100"}};
  // In date order Checking runs 2^62+1, then 2^63+2, past 2^63−1, before the 03-02 credit would
  // bring it back to 2^62+1.
  for (const auto& [date, debitCode, creditCode] : kEntries) {
    book.exec(
        fmt::format("INSERT INTO journal_entries (date, memo, source) VALUES ('{}', 'x', "
                    "'manual')",
                    date));
    for (const auto& [code, amounts] :
         {std::pair{debitCode, kHuge + ", 0"}, std::pair{creditCode, "0, " + kHuge}}) {
      book.exec(fmt::format(
          "INSERT INTO journal_lines (entry_id, account_id, debit, credit) VALUES ((SELECT "
          "MAX(id) FROM journal_entries), (SELECT id FROM accounts WHERE code = '{}'), {})",
          code, amounts));
    }
  }
  const std::string checking = std::to_string(book.accountId("1010"));
  // Each route that shows Checking's balance must answer the same 500 naming the account.
  for (const std::string& target : std::vector<std::string>{
           "/api/accounts", "/api/accounts/" + checking, "/api/accounts/" + checking + "/ledger",
           "/api/reports/balance-sheet?as_of=2026-12-31", "/api/reports/dashboard",
           "/api/forecast"}) {
    SCOPED_TRACE(target);
    auto reply = book.call("GET", target);
    EXPECT_EQ(reply.status, 500) << reply.raw;
    EXPECT_EQ(reply.body["error"], "total of account 1010 Checking is out of range") << reply.raw;
  }
}

}  // namespace
}  // namespace tallyfox::handler
