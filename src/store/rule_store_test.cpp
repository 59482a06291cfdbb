/*
 * Exercises RuleStore against a real book file. Each test opens a fresh database in a temporary
 * directory and seeds the chart of accounts. It then writes rules either through the store or as
 * raw rows, and checks the stored columns or the matches returned. Raw rows let tests build shapes
 * that learning never makes, such as chosen vendor keys, broken splits text or set hit counts. The
 * expected values pin down normalization, vendor keys, split shares, match order and fuzzy scores
 * as the store computes them.
 */
#include "store/rule_store.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "db/open.h"
#include "seed/chart_of_accounts.h"
#include "testutil/temp_dir.h"

namespace tallyfox::store {
namespace {

using model::RuleSplitItem;
using model::SplitLineItem;

class RuleStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = db::Open(dir_.file("book.db"));
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    db_ = *opened;
    // Seeding is needed because rules refer to accounts by id, and the tests find accounts by
    // their chart codes (6450, 6500, 6700, 6900).
    ASSERT_TRUE(seed::SeedAccounts(*db_).has_value());
  }
  void TearDown() override { db_->close(); }

  void exec(const std::string& sql) const {
    auto conn = db_->acquire();
    ASSERT_TRUE(conn.has_value());
    auto done = (*conn)->exec(sql);
    ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().message;
  }
  // The rows of `sql`, each row's first `columns` columns joined with "|" (NULL as "NULL").
  std::vector<std::string> rows(const std::string& sql, int columns = 1) const {
    auto conn = db_->acquire();
    EXPECT_TRUE(conn.has_value());
    auto stmt = (*conn)->prepare(sql);
    EXPECT_TRUE(stmt.has_value()) << sql;
    std::vector<std::string> out;
    // A step that yields an error is treated like the end of the rows, so a failing query shows up
    // as fewer rows than expected.
    while (stmt->step().value_or(false)) {
      std::string row;
      for (int i = 0; i < columns; ++i) {
        if (i > 0) row += '|';
        row += stmt->isNull(i) ? "NULL" : stmt->text(i);
      }
      out.push_back(row);
    }
    return out;
  }
  int64_t account(const std::string& code) const {
    // The code is pasted into the SQL text; .at(0) throws when no account has that code.
    return std::stoll(rows("SELECT id FROM accounts WHERE code = '" + code + "'").at(0));
  }
  // A rule written as it stands in the book, for shapes learning does not make.
  void addRule(const std::string& memo, const std::string& vendorKey, const std::string& type,
               const std::string& accountOrNull, const std::string& splitsOrNull, int hits) const {
    // accountOrNull and splitsOrNull go in as raw SQL fragments, so callers pass the text NULL or
    // a quoted literal such as '[]'; columns left out take the table's defaults.
    exec(
        "INSERT INTO categorize_rules (normalized_memo, vendor_key, rule_type, account_id, "
        "splits, hit_count) VALUES ('" +
        memo + "', '" + vendorKey + "', '" + type + "', " + accountOrNull + ", " + splitsOrNull +
        ", " + std::to_string(hits) + ")");
  }
  // Matched memo of each key, or "-" for no match.
  std::map<std::string, std::string> matchedMemos(const RuleStore& store,
                                                  const std::vector<std::string>& keys) const {
    // Duplicate keys fold into one map entry, so a key listed twice is checked once.
    auto matches = store.MatchRules(keys);
    EXPECT_TRUE(matches.has_value()) << matches.error().message;
    std::map<std::string, std::string> out;
    for (const auto& key : keys) {
      auto found = matches->find(key);
      out[key] = found == matches->end() ? "-" : found->second.normalizedMemo;
    }
    return out;
  }

  testutil::TempDir dir_;
  std::shared_ptr<db::Database> db_;
};

TEST_F(RuleStoreTest, LearnsSingleRulesKeyedByTheNormalizedMemo) {
  RuleStore store(db_);
  const int64_t meals = account("6450");
  ASSERT_TRUE(store.UpsertFromCategorize("SQ *BLUE BOTTLE COFFEE 03/14", meals).has_value());
  // Whitespace alone normalizes to an empty key, so no row is written, yet the call still
  // succeeds.
  ASSERT_TRUE(store.UpsertFromCategorize(" \t ", meals).has_value()) << "empty key: no rule";
  ASSERT_TRUE(store.UpsertFromCategorize("03/14", meals).has_value());
  // The first memo loses its trailing date, while "03/14" on its own keeps it as the key; a new
  // rule starts with 0 hits and no last match.
  EXPECT_EQ(
      rows("SELECT normalized_memo, vendor_key, rule_type, account_id, splits, hit_count, "
           "last_matched_at FROM categorize_rules",
           7),
      (std::vector<std::string>{"SQ *BLUE BOTTLE COFFEE|BLUE BOTTLE COFFEE|single|" +
                                    std::to_string(meals) + "|NULL|0|NULL",
                                "03/14|03/14|single|" + std::to_string(meals) + "|NULL|0|NULL"}));
}

TEST_F(RuleStoreTest, LearnsManyChoicesAndCountsManyHitsAtOnce) {
  RuleStore store(db_);
  const int64_t meals = account("6450"), office = account("6500");
  // Account 424242 does not exist, so the book refuses that choice; "  " normalizes to empty; both
  // Coffee memos normalize to "Coffee", so the second one overwrites the first.
  const LearnedChoice choices[] = {
      {"Coffee 03/01", meals}, {"Paper", 424242}, {"  ", meals}, {"Coffee 03/02", office}};
  ASSERT_TRUE(store.UpsertManyFromCategorize(choices).has_value());
  EXPECT_EQ(rows("SELECT normalized_memo, account_id FROM categorize_rules", 2),
            (std::vector<std::string>{"Coffee|" + std::to_string(office)}))
      << "the last choice wins; a refused one is skipped, the rest kept";

  // "Coffee" is listed twice and gains 2 hits; "Nothing" has no rule and changes nothing.
  const std::string hits[] = {"Coffee", "Nothing", "Coffee"};
  ASSERT_TRUE(store.IncrementHitCounts(hits).has_value());
  EXPECT_EQ(rows("SELECT hit_count, last_matched_at IS NOT NULL FROM categorize_rules", 2),
            (std::vector<std::string>{"2|1"}));
}

TEST_F(RuleStoreTest, LearnsSplitPercentsThatSumToTheWhole) {
  RuleStore store(db_);
  const int64_t a = account("6450"), b = account("6500"), c = account("6700");
  struct Case {
    const char* memo;
    std::vector<SplitLineItem> lines;
    int64_t total;
    std::vector<int64_t> percents;  // empty: nothing stored
  };
  // Worked shares: in thirds, 1*10000/3 truncates to 3333 and the last line takes 10000-3333 =
  // 6667. The refund's negative amounts give the same shares. In huge, 4e18*10000 does not fit in
  // int64, yet the shares still come out 5000 each. A zero total stores nothing.
  const Case kCases[] = {
      {"thirds", {{a, 1, ""}, {b, 2, ""}}, 3, {3333, 6667}},
      {"exact", {{a, 3000, ""}, {b, 2000, ""}, {c, 5000, ""}}, 10000, {3000, 2000, 5000}},
      {"refund", {{a, -1, ""}, {b, -2, ""}}, -3, {3333, 6667}},
      {"huge",
       {{a, 4'000'000'000'000'000, ""}, {b, 4'000'000'000'000'000, ""}},
       8'000'000'000'000'000,
       {5000, 5000}},
      {"zero total", {{a, 5, ""}, {b, -5, ""}}, 0, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.memo);
    ASSERT_TRUE(store.UpsertFromSplit(c.memo, c.lines, c.total).has_value());
    auto stored = rows(
        "SELECT rule_type, account_id, splits FROM categorize_rules "
        "WHERE normalized_memo = '" +
            std::string(c.memo) + "'",
        3);
    if (c.percents.empty()) {
      EXPECT_TRUE(stored.empty());
      continue;
    }
    std::vector<RuleSplitItem> items;
    for (size_t i = 0; i < c.lines.size(); ++i)
      items.push_back({c.lines[i].accountId, "", c.percents[i]});
    ASSERT_EQ(stored.size(), 1u);
    // A split rule stores no account, and its items carry no names, so the stored text equals
    // encodeSplits of the expected items with empty names.
    EXPECT_EQ(stored[0], "split|NULL|" + model::encodeSplits(items));
  }
}

TEST_F(RuleStoreTest, RelearningReplacesTheTargetButKeepsTheHistory) {
  RuleStore store(db_);
  const int64_t a = account("6450"), b = account("6500");
  ASSERT_TRUE(store.UpsertFromSplit("Costco 0042", {{{a, 60, ""}, {b, 40, ""}}}, 100).has_value());
  ASSERT_TRUE(store.IncrementHitCount("Costco 0042").has_value());
  ASSERT_TRUE(store.IncrementHitCount("Costco 0042").has_value());
  ASSERT_TRUE(store.IncrementHitCount("nobody").has_value()) << "no rule: no change, no error";
  // The split rule has two recorded hits; this snapshot holds its identity and history to compare
  // after relearning.
  const auto before =
      rows("SELECT id, hit_count, last_matched_at, created_at FROM categorize_rules", 4);

  // This memo normalizes to the same key as the split rule, so it rewrites that row rather than
  // adding a new one.
  ASSERT_TRUE(store.UpsertFromCategorize("Costco 0042 01/02", b).has_value());
  EXPECT_EQ(rows("SELECT id, hit_count, last_matched_at, created_at FROM categorize_rules", 4),
            before);
  EXPECT_EQ(rows("SELECT rule_type, account_id, splits, vendor_key FROM categorize_rules", 4),
            std::vector<std::string>{"single|" + std::to_string(b) + "|NULL|COSTCO"});
  EXPECT_EQ(rows("SELECT hit_count, last_matched_at IS NOT NULL FROM categorize_rules", 2),
            std::vector<std::string>{"2|1"});
}

TEST_F(RuleStoreTest, MatchesExactlyThenByTheMostHitVendorKey) {
  const int64_t utilities = account("6900"), rent = account("6700");
  // Two rules share the vendor key COMCAST, with 1 and 5 hits; a borrowing key must receive the
  // 5-hit rule.
  addRule("Comcast", "COMCAST", "single", std::to_string(utilities), "NULL", 1);
  addRule("COMCAST 5555", "COMCAST", "single", std::to_string(utilities), "NULL", 5);
  addRule("Rent 0001", "RENT", "split", "NULL",
          "'[{\"account_id\":" + std::to_string(rent) + ",\"percent\":10000}]'", 0);
  addRule("AB", "AB", "single", std::to_string(rent), "NULL", 9);
  RuleStore store(db_);

  // "Comcast" matches exactly. "COMCAST" has no exact rule, and because it equals its own
  // upper-case form it does not borrow. "Comcast 8887" borrows COMCAST 5555. "Rent 9999" borrows a
  // split rule. The empty key and "Nothing 7777" stay absent.
  EXPECT_EQ(matchedMemos(store, {"Comcast", "Comcast 8887", "COMCAST", "Rent 9999", "AB 12345", "",
                                 "Comcast 8887", "Nothing 7777"}),
            (std::map<std::string, std::string>{{"", "-"},
                                                {"AB 12345", "-"},  // vendor key too short
                                                {"COMCAST", "-"},   // already clean
                                                {"Comcast", "Comcast"},
                                                {"Comcast 8887", "COMCAST 5555"},
                                                {"Nothing 7777", "-"},
                                                {"Rent 9999", "Rent 0001"}}));

  auto matches = store.MatchRules(std::vector<std::string>{"Comcast", "Rent 9999"}).value();
  const model::Rule& single = matches.at("Comcast");
  EXPECT_EQ(single.ruleType, "single");
  EXPECT_EQ(single.accountId, utilities);
  // The account name is filled from the seeded chart; matching leaves the created and updated
  // times empty.
  EXPECT_EQ(single.accountName, "Utilities");
  EXPECT_EQ(single.hitCount, 1);
  EXPECT_TRUE(single.createdAt.empty() && single.updatedAt.empty());
  const model::Rule& split = matches.at("Rent 9999");
  EXPECT_EQ(split.accountId, std::nullopt);
  EXPECT_EQ(split.splits, (std::vector<RuleSplitItem>{{rent, "", 10000}}));

  // An empty list of keys succeeds and yields no matches.
  EXPECT_TRUE(store.MatchRules({}).value().empty());
}

TEST_F(RuleStoreTest, UndecodableSplitsFailExactMatchingOnly) {
  addRule("Broken", "BROKEN", "split", "NULL", "'[{'", 0);
  addRule("Shop 1111", "SHOP", "split", "NULL", "'not json'", 3);
  RuleStore store(db_);

  // An undecodable splits text on an exact match fails the whole call, with the key quoted in the
  // message.
  auto exact = store.MatchRules(std::vector<std::string>{"Broken"});
  ASSERT_FALSE(exact.has_value());
  EXPECT_TRUE(exact.error().message.starts_with("unmarshal splits for \"Broken\": "))
      << exact.error().message;

  // The only fallback candidate has undecodable splits, yet the call still succeeds with nothing
  // matched.
  auto borrowed = store.MatchRules(std::vector<std::string>{"Shop 2222"});
  ASSERT_TRUE(borrowed.has_value()) << "the vendor-key fallback degrades silently";
  EXPECT_TRUE(borrowed->empty());
}

TEST_F(RuleStoreTest, BatchedMatchingGivesTheSameResult) {
  const int64_t acct = account("6900");
  std::vector<std::string> keys;
  // Each round adds one vendor-keyed rule, every third of them a split with empty splits, and one
  // exact rule. It also adds five keys: an exact hit, a vendor-key borrow, a miss, an empty key
  // and a repeat of an earlier exact key.
  for (int i = 0; i < 12; ++i) {
    std::string vendor = "VENDOR" + std::string(1, static_cast<char>('A' + i));
    addRule("Vendor" + std::string(1, static_cast<char>('A' + i)) + " 100" + std::to_string(i),
            vendor, i % 3 == 0 ? "split" : "single", i % 3 == 0 ? "NULL" : std::to_string(acct),
            i % 3 == 0 ? "'[]'" : "NULL", i);
    addRule("Exact " + std::to_string(i), "EXACT", "single", std::to_string(acct), "NULL", i);
    keys.push_back("Exact " + std::to_string(i));
    keys.push_back(vendor + " 99999");  // borrows by vendor key
    keys.push_back("Missing " + std::to_string(i));
    keys.push_back("");
    keys.push_back("Exact " + std::to_string(i / 2));
  }
  auto reference = RuleStore(db_, 1000).MatchRules(keys);
  ASSERT_TRUE(reference.has_value());
  // The 12 exact keys plus the 12 borrowed keys give 24 entries; misses, empty keys and repeats
  // add none.
  EXPECT_EQ(reference->size(), 24u);
  // Batch sizes of 1, 2, 3, 7 and 64 cut the 60 keys at different places, including cuts that fall
  // between repeats. Each must give exactly the single-batch reference.
  for (size_t batch : {1, 2, 3, 7, 64}) {
    SCOPED_TRACE(batch);
    EXPECT_EQ(RuleStore(db_, batch).MatchRules(keys).value(), *reference);
  }
}

TEST_F(RuleStoreTest, MatchesMoreKeysThanOneStatementCanBind) {
  addRule("Key 39999", "KEY", "single", std::to_string(account("6900")), "NULL", 0);
  std::vector<std::string> keys;
  // With the default batch size, 40000 keys force matching to spread the keys over several
  // statements.
  for (int i = 0; i < 40000; ++i) keys.push_back("Key " + std::to_string(i));
  auto matches = RuleStore(db_).MatchRules(keys);
  ASSERT_TRUE(matches.has_value()) << matches.error().message;
  EXPECT_EQ(matches->at("Key 39999").normalizedMemo, "Key 39999");
  // From "Key 1000" on, the number is noise and the vendor key "KEY" borrows the rule.
  EXPECT_EQ(matches->at("Key 1000").normalizedMemo, "Key 39999");
  EXPECT_FALSE(matches->contains("Key 999"));
  // Keys 1000 to 39999 all match, giving 39000 entries; keys 0 to 999 find neither an exact rule
  // nor the vendor key.
  EXPECT_EQ(matches->size(), 39000u);
}

TEST_F(RuleStoreTest, FuzzyScoresFollowTokensContainmentAndHits) {
  const int64_t meals = account("6450");
  // The rule's vendor key has three tokens, BLUE, BOTTLE and COFFEE, so the scores below count
  // shared tokens out of three.
  addRule("SQ *BLUE BOTTLE COFFEE", "BLUE BOTTLE COFFEE", "single", std::to_string(meals), "NULL",
          0);
  RuleStore store(db_);
  struct Case {
    const char* memo;
    int hits;
    double score;  // 0: no suggestion
  };
  // BLUE BOTTLE shares 2 of 3 tokens, and hits add 0.1 whether there are 1 or 3 of them. COFFEE's
  // 1/3 falls below 0.4 until one hit lifts it to about 0.433. The full name scores 1.0 and stays
  // at 1.0 with hits. TEA HOUSE shares no token.
  const Case kCases[] = {
      {"BLUE BOTTLE", 0, 2.0 / 3.0},
      {"BLUE BOTTLE", 3, 2.0 / 3.0 + 0.1},
      {"COFFEE", 0, 0},
      {"COFFEE", 1, 1.0 / 3.0 + 0.1},
      {"Blue Bottle Coffee #123", 0, 1.0},
      {"Blue Bottle Coffee #123", 7, 1.0},
      {"BO", 5, 0},  // a vendor key under 3 bytes never takes part
      {"TEA HOUSE", 9, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.memo) + " hits " + std::to_string(c.hits));
    // Each case resets every rule's hit count; the store reads the rules again on each call, so
    // the new count is seen.
    exec("UPDATE categorize_rules SET hit_count = " + std::to_string(c.hits));
    auto found = store.FuzzyMatchRules(std::vector<std::string>{c.memo}, kFuzzyMinScore);
    ASSERT_TRUE(found.has_value()) << found.error().message;
    if (c.score == 0) {
      EXPECT_TRUE(found->empty());
      continue;
    }
    const model::FuzzySuggestion& s = found->at(c.memo);
    EXPECT_DOUBLE_EQ(s.score, c.score);
    EXPECT_EQ(s.accountId, meals);
    EXPECT_EQ(s.accountName, "Meals & Entertainment");
    EXPECT_EQ(s.matchedMemo, "SQ *BLUE BOTTLE COFFEE");
  }
}

TEST_F(RuleStoreTest, FuzzyCandidatesAreSingleRulesInHitOrder) {
  const int64_t a = account("6450"), b = account("6500"), c = account("6700");
  addRule("Office Depot #0412", "", "single", std::to_string(a), "NULL", 0);  // key computed
  addRule("Office Depot 2", "OFFICE DEPOT", "single", std::to_string(b), "NULL", 4);
  addRule("Office Depot 3", "OFFICE DEPOT", "single", std::to_string(c), "NULL", 4);
  // This split rule has the most hits, yet it must never be the suggestion, because only single
  // rules take part.
  addRule("Office Depot 4", "OFFICE DEPOT", "split", "NULL", "'[]'", 50);
  addRule("Office Max", "OF", "single", std::to_string(c), "NULL", 50);  // too short to use
  RuleStore store(db_);

  // "", "OF" and "OFX" get no suggestion, which leaves only the first memo in the result.
  auto found =
      store.FuzzyMatchRules(std::vector<std::string>{"OFFICE DEPOT #77", "", "OF", "OFX"}, 0.4);
  ASSERT_TRUE(found.has_value());
  ASSERT_EQ(found->size(), 1u);
  // Equal scores: the most hit first, then the older rule.
  EXPECT_EQ(found->at("OFFICE DEPOT #77").matchedMemo, "Office Depot 2");

  // With every hit count at zero, all the Office Depot rules tie, so the earliest rule wins; its
  // vendor key was computed from its memo.
  exec("UPDATE categorize_rules SET hit_count = 0");
  EXPECT_EQ(store.FuzzyMatchRules(std::vector<std::string>{"OFFICE DEPOT #77"}, 0.4)
                .value()
                .at("OFFICE DEPOT #77")
                .matchedMemo,
            "Office Depot #0412");
  EXPECT_TRUE(store.FuzzyMatchRules({}, 0.4).value().empty());
}

TEST_F(RuleStoreTest, BackfillsMissingVendorKeys) {
  const std::string acct = std::to_string(account("6900"));
  // "PAYPAL *SPOTIFY" gets SPOTIFY, a rule that already has a key keeps it, and a blank memo
  // yields an empty key, so it stays empty.
  addRule("PAYPAL *SPOTIFY", "", "single", acct, "NULL", 0);
  addRule("Comcast", "KEPT", "single", acct, "NULL", 0);
  addRule(" ", "", "single", acct, "NULL", 0);
  ASSERT_TRUE(RuleStore(db_).BackfillVendorKeys().has_value());
  EXPECT_EQ(rows("SELECT normalized_memo, vendor_key FROM categorize_rules ORDER BY id", 2),
            (std::vector<std::string>{"PAYPAL *SPOTIFY|SPOTIFY", "Comcast|KEPT", " |"}));
}

}  // namespace
}  // namespace tallyfox::store
