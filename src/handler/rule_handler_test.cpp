/*
 * Exercises the rule endpoints through a served book. The fixture seeds two rules directly through
 * the store. Each test then calls the HTTP routes and checks the replies and, where needed, the
 * stored rows by SQL.
 */
#include "handler/rule_handler.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "store/rule_store.h"
#include "testutil/served_book.h"

namespace tallyfox::handler {
namespace {

using nlohmann::json;
using testutil::ServedBook;

class RuleEndpoints : public ::testing::Test {
 protected:
  // Seeds a single rule whose memo is stored as "Comcast" and a split rule "Rent 0001" weighted 1
  // and 3 out of 4. Comcast gets one hit, so it lists first. The ids are read back as text to
  // build request paths.
  void SetUp() override {
    utilities_ = book_.accountId("6900");
    meals_ = book_.accountId("6450");
    store::RuleStore rules(book_.db());
    ASSERT_TRUE(rules.UpsertFromCategorize("Comcast 03/01", utilities_).has_value());
    ASSERT_TRUE(rules.UpsertFromSplit("Rent 0001", {{{utilities_, 1, ""}, {meals_, 3, ""}}}, 4)
                    .has_value());
    ASSERT_TRUE(rules.IncrementHitCount("Comcast").has_value());
    comcast_ = book_.text("SELECT id FROM categorize_rules WHERE normalized_memo = 'Comcast'");
    rent_ = book_.text("SELECT id FROM categorize_rules WHERE normalized_memo = 'Rent 0001'");
  }

  ServedBook book_;
  int64_t utilities_ = 0, meals_ = 0;
  std::string comcast_, rent_;
};

TEST_F(RuleEndpoints, ListAndGetShowRulesAsStored) {
  auto list = book_.call("GET", "/api/rules");
  ASSERT_EQ(list.status, 200) << list.raw;
  ASSERT_EQ(list.body.size(), 2u);
  const json& comcast = list.body[0];  // most hit first
  EXPECT_EQ(comcast["normalized_memo"], "Comcast");
  EXPECT_EQ(comcast["vendor_key"], "COMCAST");
  EXPECT_EQ(comcast["account_name"], "Utilities");
  EXPECT_EQ(comcast["hit_count"], 1);
  EXPECT_TRUE(comcast["last_matched_at"].is_string());
  EXPECT_FALSE(comcast.contains("splits"));

  const json& rent = list.body[1];
  EXPECT_TRUE(rent["account_id"].is_null());
  EXPECT_FALSE(rent.contains("account_name"));
  EXPECT_TRUE(rent["last_matched_at"].is_null());
  // Weights 1 and 3 of a total of 4 come back in hundredths of a percent: 1/4 gives 2500 and 3/4
  // gives 7500.
  EXPECT_EQ(
      rent["splits"],
      (json{
          {{"account_id", utilities_}, {"account_name", "Utilities"}, {"percent", 2500}},
          {{"account_id", meals_}, {"account_name", "Meals & Entertainment"}, {"percent", 7500}}}))
      << "the list names split items from the chart";

  // The single-rule reply leaves account names out of its splits, unlike the list. Its keys are
  // checked in order by parsing the raw text into an ordered_json.
  auto one = book_.call("GET", "/api/rules/" + rent_);
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(one.body["splits"], (json{{{"account_id", utilities_}, {"percent", 2500}},
                                      {{"account_id", meals_}, {"percent", 7500}}}));
  std::vector<std::string> keys;
  const auto ordered = nlohmann::ordered_json::parse(one.raw);
  for (const auto& [key, value] : ordered.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "normalized_memo", "vendor_key", "rule_type",
                                            "account_id", "splits", "hit_count", "last_matched_at",
                                            "created_at", "updated_at"}));
}

// The cases run in order against one book, so later rows depend on earlier ones: after Comcast is
// deleted, its GET is 404.
TEST_F(RuleEndpoints, AnswerWithTheirMessages) {
  const std::string missing = "/api/rules/999";
  struct Case {
    const char* method;
    std::string target;
    std::string body;
    int status;
    const char* error;  // empty: {"status":"ok"}
  };
  // A PUT to the missing id 999 still answers ok, and "account_id":"6" fails as invalid JSON
  // because the field must be a number.
  const Case kCases[] = {
      {"GET", "/api/rules/abc", "", 400, "invalid id: abc"},
      {"PUT", "/api/rules/1.5", "{}", 400, "invalid id: 1.5"},
      {"DELETE", "/api/rules/x", "", 400, "invalid id: x"},
      {"GET", missing, "", 404, "rule not found"},
      {"PUT", "/api/rules/" + comcast_, "{}", 400, "either account_id or splits must be provided"},
      {"PUT", "/api/rules/" + comcast_, R"({"account_id":null,"splits":[]})", 400,
       "either account_id or splits must be provided"},
      {"PUT", "/api/rules/" + comcast_, R"({"account_id":"6"})", 400, "invalid JSON"},
      {"PUT", "/api/rules/" + comcast_, "{", 400, "invalid JSON"},
      {"PUT", "/api/rules/" + comcast_, R"({"account_id":424242})", 400,
       "account 424242 not found"},
      {"PUT", missing, R"({"account_id":1})", 200, ""},
      {"DELETE", missing, "", 404, "rule 999 not found"},
      {"DELETE", "/api/rules/" + comcast_, "", 200, ""},
      {"GET", "/api/rules/" + comcast_, "", 404, "rule not found"},
  };
  for (const auto& c : kCases) {
    // Names the failing case in the output, since the loop shares a single test body.
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " " + c.body);
    auto reply = book_.call(c.method, c.target, c.body);
    EXPECT_EQ(reply.status, c.status);
    // An empty error string means the case expects the plain ok body instead of an error object.
    const json expected = *c.error ? json{{"error", c.error}} : json{{"status", "ok"}};
    EXPECT_EQ(reply.body, expected) << reply.raw;
  }
  // Only Rent remains: Comcast was deleted, and the successful PUT to id 999 added no row.
  EXPECT_EQ(book_.text("SELECT COUNT(*) FROM categorize_rules"), "1");
}

// Sending both account_id and splits makes the rule single on that account, with no splits kept.
TEST_F(RuleEndpoints, UpdatesSwitchBetweenSingleAndSplit) {
  const std::string target = "/api/rules/" + rent_;
  auto both = book_.call(
      "PUT", target,
      json{{"account_id", meals_}, {"splits", {{{"account_id", 1}, {"percent", 1}}}}}.dump());
  ASSERT_EQ(both.status, 200) << both.raw;
  auto single = book_.call("GET", target).body;
  EXPECT_EQ(single["rule_type"], "single");
  EXPECT_EQ(single["account_id"], meals_);
  EXPECT_FALSE(single.contains("splits"));

  // Splits are kept as sent, names and odd percents included.
  auto split = book_.call("PUT", target,
                          R"({"splits":[{"account_id":)" + std::to_string(utilities_) +
                              R"(,"account_name":"Bills & Co","percent":12000}]})");
  ASSERT_EQ(split.status, 200) << split.raw;
  EXPECT_EQ(book_.text("SELECT rule_type || ' ' || COALESCE(account_id, 'null') || ' ' || splits "
                       "FROM categorize_rules WHERE id = " +
                       rent_),
            "split null [{\"account_id\":" + std::to_string(utilities_) +
                R"(,"account_name":"Bills \u0026 Co","percent":12000}])");
  // Editing leaves the hit count and the normalized memo untouched.
  EXPECT_EQ(
      book_.text("SELECT hit_count || ' ' || normalized_memo FROM categorize_rules WHERE id = " +
                 rent_),
      "0 Rent 0001");
}

// A corrupt splits column hides that rule from a single GET as 404, but fails the whole list with
// 500 and an "unmarshal splits: " message.
TEST_F(RuleEndpoints, CorruptSplitsFailTheListAndHideTheRule) {
  // Cut short, and a number beyond what any reader holds.
  for (const char* splits : {R"([{"account_id":)", R"([{"account_id":1,"percent":1e400}])"}) {
    SCOPED_TRACE(splits);
    book_.exec("UPDATE categorize_rules SET splits = '" + std::string(splits) +
               "' WHERE id = " + rent_);
    auto one = book_.call("GET", "/api/rules/" + rent_);
    EXPECT_EQ(one.status, 404);
    EXPECT_EQ(one.body, (json{{"error", "rule not found"}}));
    auto list = book_.call("GET", "/api/rules");
    EXPECT_EQ(list.status, 500);
    EXPECT_TRUE(list.body["error"].get<std::string>().starts_with("unmarshal splits: "))
        << list.raw;
  }
}

// Reopening the book fills empty vendor keys from the memo, so "Comcast" gets "COMCAST". An empty
// table still lists as "[]".
TEST_F(RuleEndpoints, OpeningABookFillsMissingVendorKeys) {
  book_.exec("UPDATE categorize_rules SET vendor_key = ''");
  book_.exec("DELETE FROM categorize_rules WHERE id = " + rent_);
  book_.reopen();
  EXPECT_EQ(book_.text("SELECT vendor_key FROM categorize_rules"), "COMCAST");
  book_.exec("DELETE FROM categorize_rules");
  EXPECT_EQ(book_.call("GET", "/api/rules").raw, "[]\n");
}

}  // namespace
}  // namespace tallyfox::handler
