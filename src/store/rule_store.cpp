/*
 * Learns categorisation rules keyed by a memo's normalized form and matches memos to them in three
 * ways: an exact key match, a shared vendor key, or a fuzzy score. Learning upserts one row per
 * normalized memo and stores the vendor key derived from it. MatchRules looks up exact keys in
 * batches and only falls back to vendor keys for keys still unmatched. FuzzyMatchRules loads the
 * single-account rules into a FuzzyRuleIndex and scores every distinct memo. BackfillVendorKeys
 * fills vendor keys for rows stored without one, which the vendor query otherwise skips.
 */
#include "store/rule_store.h"

#include <unordered_set>

#include "store/account_store.h"
#include "store/memo_key.h"
#include "store/query.h"
#include "store/rule_fuzzy.h"
#include "util/quote.h"
#include "util/unicode.h"

namespace tallyfox::store {
namespace {

// The conflict target makes normalized_memo the rule's identity. Relearning replaces the type,
// account, splits and vendor key but keeps id, hit_count and created_at.
constexpr const char* kUpsert =
    "INSERT INTO categorize_rules (normalized_memo, rule_type, account_id, splits, vendor_key) "
    "VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT(normalized_memo) DO UPDATE SET rule_type = excluded.rule_type, "
    "account_id = excluded.account_id, splits = excluded.splits, "
    "vendor_key = excluded.vendor_key, updated_at = datetime('now')";

// The columns readRule reads, in model::Rule's order; the timestamps come last so that matching
// can leave them out.
constexpr const char* kRuleColumns =
    "SELECT r.id, r.normalized_memo, r.vendor_key, r.rule_type, r.account_id, "
    "COALESCE(a.name, ''), r.splits, r.hit_count, r.last_matched_at";
// Read as columns 9 and 10 only by listed rules.
constexpr const char* kTimestampColumns = ", r.created_at, r.updated_at";
constexpr const char* kFromRules =
    " FROM categorize_rules r LEFT JOIN accounts a ON a.id = r.account_id";

// The heads end in "IN ", so each batch of keys is appended to them as a list.
const std::string kMatchedRules = std::string(kRuleColumns) + kFromRules;
const std::string kExactHead = kMatchedRules + " WHERE r.normalized_memo IN ";
// Rules still waiting for a backfilled vendor key never match here.
const std::string kVendorHead = kMatchedRules + " WHERE r.vendor_key != '' AND r.vendor_key IN ";
// Most hits first, then lowest id, so the first row for a vendor key is the one MatchRules keeps.
constexpr const char* kVendorTail = " ORDER BY r.hit_count DESC, r.id";
const std::string kListedRules = std::string(kRuleColumns) + kTimestampColumns + kFromRules;
// Newest update first among equal hit counts, then highest id.
const std::string kList = kListedRules + " ORDER BY r.hit_count DESC, r.updated_at DESC, r.id DESC";
const std::string kGet = kListedRules + " WHERE r.id = ?";

// Only single-account rules with an account are candidates, and they come in the preference order
// FuzzyRuleIndex expects, so the earlier rule wins a tie.
const std::string kFuzzyCandidates =
    std::string(
        "SELECT r.id, r.normalized_memo, r.account_id, COALESCE(a.name, ''), r.hit_count, "
        "r.vendor_key") +
    kFromRules +
    " WHERE r.rule_type = 'single' AND r.account_id IS NOT NULL ORDER BY r.hit_count DESC, r.id";

constexpr const char* kIncrementHits =
    "UPDATE categorize_rules SET hit_count = hit_count + 1, last_matched_at = datetime('now') "
    "WHERE normalized_memo = ?";
// Switching a rule to single clears its splits; switching to split clears its account.
constexpr const char* kUpdateSingle =
    "UPDATE categorize_rules SET rule_type = 'single', account_id = ?, splits = NULL, "
    "updated_at = datetime('now') WHERE id = ?";
constexpr const char* kUpdateSplit =
    "UPDATE categorize_rules SET rule_type = 'split', account_id = NULL, splits = ?, "
    "updated_at = datetime('now') WHERE id = ?";
constexpr const char* kDelete = "DELETE FROM categorize_rules WHERE id = ?";
// Rows whose vendor key has not been computed yet.
constexpr const char* kWithoutVendorKey =
    "SELECT id, normalized_memo FROM categorize_rules WHERE vendor_key = ''";
constexpr const char* kSetVendorKey = "UPDATE categorize_rules SET vendor_key = ? WHERE id = ?";

// Vendor keys shorter than this never borrow a rule.
constexpr size_t kMinVendorKeyBytes = 3;

// The rule of a row of kRuleColumns with its splits decoded, and its timestamps when `listed`.
// Undecodable splits fail "unmarshal splits: ..." when listed, else "unmarshal splits for
// "<memo>": ...".
Result<model::Rule> readRule(const db::Statement& row, bool listed) {
  std::vector<model::RuleSplitItem> splits;
  // An empty splits column (a single rule) leaves the list empty.
  if (auto text = row.textView(6); !text.empty()) {
    auto decoded = model::decodeSplits(text);
    if (!decoded)
      return failWrapped(
          listed ? "unmarshal splits" : "unmarshal splits for " + util::quote(row.text(1)),
          decoded.error());
    splits = std::move(*decoded);
  }
  // Positions follow kRuleColumns; the account is optional, and its name is '' when the join finds
  // no account.
  model::Rule rule{row.int64(0),      row.text(1),          row.text(2),
                   row.text(3),       row.optionalInt64(4), row.text(5),
                   std::move(splits), row.int64(7),         row.optionalText(8)};
  if (listed) {
    rule.createdAt = row.text(9);
    rule.updatedAt = row.text(10);
  }
  return rule;
}

Result<model::Rule> matchedRule(const db::Statement& row) { return readRule(row, false); }
Result<model::Rule> listedRule(const db::Statement& row) { return readRule(row, true); }

// The distinct non-empty keys in first-seen order.
std::vector<std::string> distinctKeys(std::span<const std::string> memos) {
  // The set holds views into `memos`, which outlive this call; `keys` holds copies. For example
  // {"A", "", "A", "B"} gives {"A", "B"}.
  std::vector<std::string> keys;
  std::unordered_set<std::string_view> seen;
  for (const auto& memo : memos) {
    if (!memo.empty() && seen.insert(memo).second) keys.push_back(memo);
  }
  return keys;
}

// Shares of a split in hundredths of a percent, truncated; the last takes the remainder.
std::vector<model::RuleSplitItem> splitPercents(std::span<const model::SplitLineItem> splits,
                                                int64_t totalAmount) {
  std::vector<model::RuleSplitItem> items;
  int64_t assigned = 0;
  for (size_t i = 0; i < splits.size(); ++i) {
    // The last split gets what is left, so the shares always sum to kWholePercent. Three splits of
    // 100 out of 300 give 3333, 3333 and 3334.
    int64_t percent = model::kWholePercent - assigned;
    if (i + 1 < splits.size()) {
      // 128 bits, so a large amount times 10000 cannot overflow.
      percent = static_cast<int64_t>(static_cast<__int128>(splits[i].amount) *
                                     model::kWholePercent / totalAmount);
      assigned += percent;
    }
    // The name is left empty; List fills in account names when it reads the rules back.
    items.push_back({splits[i].accountId, "", percent});
  }
  return items;
}

Status upsertOn(db::Connection& conn, std::string_view key, std::string_view ruleType,
                std::optional<int64_t> accountId, const std::optional<std::string>& splits) {
  // The vendor key is derived from the normalized key, so it changes whenever the rule is
  // relearned.
  return execute(conn, kUpsert, key, ruleType, accountId, splits, VendorKey(key));
}

// A single rule for the memo's normalized form; nothing for an empty one.
Status learnSingle(db::Connection& conn, std::string_view memo, int64_t accountId) {
  const std::string key = NormalizeMemo(memo);
  // An empty normalized memo is not an error; the call simply records nothing.
  if (key.empty()) return {};
  return upsertOn(conn, key, model::kRuleSingle, accountId, std::nullopt);
}

// Runs `write(conn, item)` for every item in one transaction, so many small writes cost one
// write of the book. A write that fails is skipped (the engine undoes only that statement);
// a failed begin or commit is returned.
template <class Item, class Write>
Status eachInOneTransaction(db::Database& db, std::span<const Item> items, Write write) {
  // Nothing to write, so no transaction is opened.
  if (items.empty()) return {};
  return withTransaction(db, [&](db::Connection& conn) -> Status {
    for (const auto& item : items) (void)write(conn, item);
    return {};
  });
}

}  // namespace

Status RuleStore::UpsertFromCategorize(std::string_view memo, int64_t accountId) const {
  return withConnection(*db_,
                        [&](db::Connection& conn) { return learnSingle(conn, memo, accountId); });
}

Status RuleStore::UpsertManyFromCategorize(std::span<const LearnedChoice> choices) const {
  return eachInOneTransaction(*db_, choices, [](db::Connection& conn, const LearnedChoice& choice) {
    return learnSingle(conn, choice.memo, choice.accountId);
  });
}

Status RuleStore::UpsertFromSplit(std::string_view memo,
                                  std::span<const model::SplitLineItem> splits,
                                  int64_t totalAmount) const {
  const std::string key = NormalizeMemo(memo);
  // A zero total would divide by zero in splitPercents, so nothing is learned.
  if (key.empty() || totalAmount == 0) return {};
  const std::string encoded = model::encodeSplits(splitPercents(splits, totalAmount));
  return withConnection(*db_, [&](db::Connection& conn) {
    return upsertOn(conn, key, model::kRuleSplit, std::nullopt, encoded);
  });
}

Result<RuleMatches> RuleStore::MatchRules(std::span<const std::string> normalizedMemos) const {
  const std::vector<std::string> keys = distinctKeys(normalizedMemos);
  if (keys.empty()) return RuleMatches{};
  return withConnection(*db_, [&](db::Connection& conn) -> Result<RuleMatches> {
    RuleMatches result;
    // Exact matches are keyed by each rule's own normalized memo.
    auto exact =
        queryInBatches(conn, kExactHead, "", keys, matchBatchSize_, [&](const db::Statement& row) {
          return andThen(matchedRule(row), [&](model::Rule rule) -> Status {
            result.insert_or_assign(rule.normalizedMemo, std::move(rule));
            return {};
          });
        });
    if (!exact) return std::unexpected(exact.error());

    // Keys without a rule of their own, grouped by a vendor key that says more than the key.
    std::unordered_map<std::string, std::vector<std::string>> groups;
    std::vector<std::string> vendorKeys;
    for (const auto& key : keys) {
      // Only keys without an exact rule go on to the vendor-key fallback.
      if (result.contains(key)) continue;
      std::string vendorKey = VendorKey(key);
      if (vendorKey.size() < kMinVendorKeyBytes || vendorKey == util::toUpper(key)) continue;
      auto [group, added] = groups.try_emplace(vendorKey);
      // vendorKeys keeps first-seen order for the query, while groups gather every key sharing the
      // same vendor key.
      if (added) vendorKeys.push_back(std::move(vendorKey));
      group->second.push_back(key);
    }
    if (vendorKeys.empty()) return result;

    // Most hits first, so the first row of each vendor key wins. This fallback only adds
    // suggestions: a failure keeps the winners read so far and is not reported.
    std::unordered_map<std::string, model::Rule> winners;
    (void)queryInBatches(conn, kVendorHead, kVendorTail, vendorKeys, matchBatchSize_,
                         [&](const db::Statement& row) {
                           return andThen(matchedRule(row), [&](model::Rule rule) -> Status {
                             // try_emplace keeps the first row per vendor key, which is the
                             // most-hit one given kVendorTail's order.
                             winners.try_emplace(rule.vendorKey, std::move(rule));
                             return {};
                           });
                         });
    for (const auto& [vendorKey, groupKeys] : groups) {
      auto winner = winners.find(vendorKey);
      if (winner == winners.end()) continue;
      // The winning rule is copied to every key in its group; these keys had no exact rule, so
      // emplace always inserts.
      for (const auto& key : groupKeys) result.emplace(key, winner->second);
    }
    return result;
  });
}

Result<FuzzyMatches> RuleStore::FuzzyMatchRules(std::span<const std::string> memos,
                                                double minScore) const {
  FuzzyMatches result;
  if (memos.empty()) return result;
  // The candidates are read inside the connection; the index is built and scored after the
  // connection is released.
  auto candidates = withConnection(*db_, [](db::Connection& conn) {
    return selectAll(conn, kFuzzyCandidates, [](const db::Statement& row) {
      return RuleCandidate{row.int64(0), row.text(1),  row.int64(2),
                           row.text(3),  row.int64(4), row.text(5)};
    });
  });
  if (!candidates) return std::unexpected(candidates.error());
  const FuzzyRuleIndex index(std::move(*candidates));
  if (index.empty()) return result;
  // The raw memos are deduplicated, with empty ones dropped; best derives each memo's vendor key
  // itself.
  for (const auto& memo : distinctKeys(memos)) {
    if (auto best = index.best(memo, minScore)) result.emplace(memo, std::move(*best));
  }
  return result;
}

Status RuleStore::IncrementHitCount(std::string_view normalizedMemo) const {
  return withConnection(
      *db_, [&](db::Connection& conn) { return execute(conn, kIncrementHits, normalizedMemo); });
}

Status RuleStore::IncrementHitCounts(std::span<const std::string> normalizedMemos) const {
  // Memos are not deduplicated here, so a memo given twice is counted twice.
  return eachInOneTransaction(*db_, normalizedMemos,
                              [](db::Connection& conn, const std::string& memo) {
                                return execute(conn, kIncrementHits, memo);
                              });
}

Result<std::vector<model::Rule>> RuleStore::List() const {
  return withConnection(*db_, [](db::Connection& conn) -> Result<std::vector<model::Rule>> {
    auto rules = selectAll(conn, kList, listedRule);
    if (!rules) return rules;
    // Split items show the chart's current names; an item whose account is gone (or whose
    // lookup fails) keeps the name its text held.
    for (auto& rule : *rules) {
      for (auto& item : rule.splits) {
        // A failed lookup or an unknown account leaves the name the split text held.
        auto name = readAccountName(conn, item.accountId);
        if (name && *name) item.accountName = std::move(**name);
      }
    }
    return rules;
  });
}

Result<std::optional<model::Rule>> RuleStore::Get(int64_t id) const {
  return withConnection(
      *db_, [&](db::Connection& conn) { return selectOne(conn, kGet, listedRule, id); });
}

Status RuleStore::Update(int64_t id, const model::UpdateRuleRequest& request) const {
  // The account check and the update run in one transaction.
  return withTransaction(*db_, [&](db::Connection& conn) -> Status {
    // An account takes precedence: any splits in the request are then ignored.
    if (request.accountId) {
      if (auto known = requireAccount(conn, *request.accountId); !known) return known;
      return execute(conn, kUpdateSingle, *request.accountId, id);
    }
    if (request.splits.empty()) return fail("either account_id or splits must be provided");
    return execute(conn, kUpdateSplit, model::encodeSplits(request.splits), id);
  });
}

Status RuleStore::Delete(int64_t id) const {
  return withConnection(*db_, [&](db::Connection& conn) {
    // The message names the id that was asked for.
    return changeOrFail(conn, kDelete, "rule " + std::to_string(id) + " not found", id);
  });
}

Status RuleStore::BackfillVendorKeys() const {
  return withConnection(*db_, [](db::Connection& conn) -> Status {
    // Every pending row is read before any is updated.
    auto pending = selectAll(conn, kWithoutVendorKey, int64AndText);
    if (!pending) return std::unexpected(pending.error());
    for (const auto& [id, memo] : *pending) {
      // An empty key would change nothing; the rule is simply tried again next time.
      std::string vendorKey = VendorKey(memo);
      if (vendorKey.empty()) continue;
      // The first failing update ends the pass and is returned; keys set before it are not undone
      // here.
      if (auto set = execute(conn, kSetVendorKey, vendorKey, id); !set) return set;
    }
    return {};
  });
}

}  // namespace tallyfox::store
