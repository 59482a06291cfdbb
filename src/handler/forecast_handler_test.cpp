/*
 * Drives the forecast endpoints through a served test book with today pinned to 2024-06-10, so the
 * first point's date and the next rent date are fixed. The tests check the horizon fallback, the
 * exact body for an empty book, and a monthly rent outflow that takes the balance below zero.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "testutil/served_book.h"
#include "util/time.h"

namespace tallyfox::handler {
namespace {

using nlohmann::ordered_json;

class ForecastEndpoints : public ::testing::Test {
 protected:
  void SetUp() override { util::pinTodayForTesting("2024-06-10"); }
  // Unpinning keeps the pinned date from leaking into tests that run later.
  void TearDown() override { util::pinTodayForTesting(std::nullopt); }

  ordered_json get(const std::string& target) {
    auto answer = book_.get(target);
    EXPECT_EQ(answer.status, 200) << answer.raw;
    return ordered_json::parse(answer.raw);
  }

  testutil::ServedBook book_;
};

TEST_F(ForecastEndpoints, DaysOutsideOneToAYearMeanNinety) {
  struct Case {
    const char* query;
    size_t days;
  };
  // Blank, non-numeric, fractional, space-led and out-of-range values all give 90; a single
  // leading plus is accepted, so "+7" gives 7.
  const Case kCases[] = {
      {"", 90},           {"?days=", 90},    {"?days=0", 90},    {"?days=366", 90},
      {"?days=-5", 90},   {"?days=abc", 90}, {"?days=30.5", 90}, {"?days= 7", 90},
      {"?days=365", 365}, {"?days=1", 1},    {"?days=+7", 7},    {"?days=45", 45},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.query);
    auto data = get(std::string("/api/forecast") + c.query);
    EXPECT_EQ(data["days_out"], c.days);
    ASSERT_EQ(data["points"].size(), c.days);
    EXPECT_EQ(data["points"][0]["date"], "2024-06-10");
  }
}

TEST_F(ForecastEndpoints, EmptyBook) {
  auto data = get("/api/forecast?days=2");
  // An empty book gives zero balances and null for both recurring and runway_days; the recurring
  // endpoint alone answers the bare JSON null.
  EXPECT_EQ(data.dump(), R"({"current_balance":0,"points":[{"date":"2024-06-10","balance":0},)"
                         R"({"date":"2024-06-11","balance":0}],"recurring":null,"days_out":2,)"
                         R"("projected_low":0,"projected_high":0,"runway_days":null})");
  auto recurring = book_.get("/api/forecast/recurring");
  EXPECT_EQ(recurring.status, 200);
  EXPECT_EQ(recurring.raw, "null\n");
}

TEST_F(ForecastEndpoints, RecurringOutflowAndRunway) {
  int64_t bank = book_.accountId("1010");
  int64_t capital = book_.addAccount("T3000", "Capital", "equity");
  int64_t rent = book_.addAccount("T6000", "Rent", "expense");
  // The opening 5500 less three rents of 1500 leaves 1000 in the bank on the pinned day.
  book_.addEntry("2024-01-01", "opening", "manual", {{bank, 5500, 0}, {capital, 0, 5500}});
  for (const auto* date : {"2024-03-16", "2024-04-15", "2024-05-16"}) {
    book_.addEntry(date, "LANDLORD RENT", "import", {{bank, 0, 1500}, {rent, 1500, 0}});
  }

  auto data = get("/api/forecast?days=10");
  EXPECT_EQ(data["current_balance"], 1000);
  EXPECT_EQ(data["recurring"],
            ordered_json::parse(R"([{"normalized_memo":"LANDLORD RENT","frequency":"monthly",)"
                                R"("avg_amount":-1500,"occurrences":3,"last_date":"2024-05-16",)"
                                R"("next_date":"2024-06-15","confidence":0.98,)"
                                R"("account_name":"Rent","account_type":"expense"}])"));
  // Points start on 2024-06-10, so index 5 is 2024-06-15, the predicted next rent: 1000 - 1500 =
  // -500, and the runway counts the 5 days before it.
  EXPECT_EQ(data["points"][4]["balance"], 1000);
  EXPECT_EQ(data["points"][5]["balance"], -500);
  EXPECT_EQ(data["runway_days"], 5);
  EXPECT_EQ(data["projected_low"], -500);
  EXPECT_EQ(data["projected_high"], 1000);
  EXPECT_EQ(get("/api/forecast/recurring"), data["recurring"]);
}

}  // namespace
}  // namespace tallyfox::handler
