/*
 * Pins the splits text byte for byte and checks that older or loose texts still decode, while
 * broken ones fail with an untagged message. Also fixes the rule JSON key order and which keys are
 * omitted. Checks that the update decoder accepts only integer account ids and array splits,
 * answering "invalid JSON" otherwise.
 */
#include "model/rule.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "util/json_writer.h"

namespace tallyfox::model {
namespace {

TEST(SplitsText, IsWrittenByteForByteAndReadBack) {
  struct Case {
    const char* name;
    std::vector<RuleSplitItem> items;
    const char* text;
  };
  const Case kCases[] = {
      {"learned",
       {{41, "", 2500}, {52, "", 7500}},
       R"([{"account_id":41,"percent":2500},{"account_id":52,"percent":7500}])"},
      {"named, HTML-safe",
       {{7, "Meals & <Fun>", 10000}},
       R"([{"account_id":7,"account_name":"Meals \u0026 \u003cFun\u003e","percent":10000}])"},
      {"unicode and quotes",
       {{3, "Café \"A\"", -1}},
       "[{\"account_id\":3,\"account_name\":\"Café \\\"A\\\"\",\"percent\":-1}]"},
      {"empty", {}, "[]"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encodeSplits(c.items), c.text);
    auto decoded = decodeSplits(c.text);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
    EXPECT_EQ(*decoded, c.items);
  }
}

TEST(SplitsText, ReadsOlderShapesAndRejectsBrokenText) {
  EXPECT_EQ(decodeSplits("null").value(), std::vector<RuleSplitItem>{});
  // Input key order does not matter, an unknown member is ignored, and a null element decodes to
  // an all-zero item.
  EXPECT_EQ(decodeSplits(R"([{"percent":10000,"account_id":5,"extra":true}, null])").value(),
            (std::vector<RuleSplitItem>{{5, "", 10000}, {0, "", 0}}));

  // In order: empty input, truncated text, an object instead of an array, a non-object item, a
  // string percent, a fractional percent, and a second value after the first.
  const char* kBroken[] = {
      "",     "[{", "{\"account_id\":1}", "[1]", R"([{"percent":"half"}])", R"([{"percent":12.5}])",
      "[] []"};
  for (const char* text : kBroken) {
    SCOPED_TRACE(text);
    auto decoded = decodeSplits(text);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_FALSE(decoded.error().message.empty());
    // The message must come through with the parser's bracketed tag stripped.
    EXPECT_FALSE(decoded.error().message.starts_with("[json.exception"));
  }
}

TEST(RuleJSON, KeepsKeyOrderAndLeavesOutWhatTheRuleLacks) {
  Rule single{1,
              "Comcast",
              "COMCAST",
              "single",
              12,
              "Utilities",
              {},
              3,
              "2024-02-01 10:00:00",
              "2024-01-01 09:00:00",
              "2024-01-02 09:00:00"};
  EXPECT_EQ(util::encodeJSON(toJSON(single)),
            R"({"id":1,"normalized_memo":"Comcast","vendor_key":"COMCAST","rule_type":"single",)"
            R"("account_id":12,"account_name":"Utilities","hit_count":3,)"
            R"("last_matched_at":"2024-02-01 10:00:00","created_at":"2024-01-01 09:00:00",)"
            R"("updated_at":"2024-01-02 09:00:00"})");

  // No account and one unnamed item, so the output has account_id null, no account_name key, and a
  // name only on the second split item.
  Rule split{
      2, "Rent",       "RENT", "split", std::nullopt, "", {{4, "", 6000}, {5, "Office", 4000}},
      0, std::nullopt, "c",    "u"};
  EXPECT_EQ(util::encodeJSON(toJSON(split)),
            R"({"id":2,"normalized_memo":"Rent","vendor_key":"RENT","rule_type":"split",)"
            R"("account_id":null,"splits":[{"account_id":4,"percent":6000},)"
            R"({"account_id":5,"account_name":"Office","percent":4000}],"hit_count":0,)"
            R"("last_matched_at":null,"created_at":"c","updated_at":"u"})");
}

TEST(UpdateRuleRequest, DecodesStrictly) {
  struct Case {
    const char* body;
    bool ok;
    std::optional<int64_t> accountId;
    std::vector<RuleSplitItem> splits;
  };
  const Case kCases[] = {
      {R"({"account_id":7})", true, 7, {}},
      {R"({"account_id":null,"splits":[{"account_id":4,"account_name":"A","percent":10000}]})",
       true,
       std::nullopt,
       {{4, "A", 10000}}},
      {"{}", true, std::nullopt, {}},
      {R"({"account_id":"7"})", false},
      {R"({"account_id":7.5})", false},
      {R"({"splits":{"account_id":4}})", false},
      {R"({"splits":[{"percent":"all"}]})", false},
      {R"({"splits":[7]})", false},
      {"[1]", false},
      {"{", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.body);
    auto request = parseUpdateRuleRequest(c.body);
    ASSERT_EQ(request.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(request.error().message, "invalid JSON");
      continue;
    }
    EXPECT_EQ(request->accountId, c.accountId);
    EXPECT_EQ(request->splits, c.splits);
  }
}

}  // namespace
}  // namespace tallyfox::model
