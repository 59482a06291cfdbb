/*
 * Serves the queue of journal lines on the uncategorized account: listing, counting, memo-history
 * and fuzzy suggestions, bulk rule application and searching lines of one profit-and-loss account.
 * Listings go through selectRows, which joins each line to every other line of its entry, so a
 * line can come back once per other line; distinctLines folds such repeats when each line must
 * count once. ApplyRules lists the queue, normalizes memos, looks up rules, moves every matched
 * line through BatchCategorize in one transaction and only then bumps the rules' hit counts.
 */
#include "store/categorize_store.h"

#include <unordered_set>

#include "model/account.h"
#include "store/memo_key.h"
#include "store/query.h"
#include "store/sql_parts.h"

namespace tallyfox::store {
namespace {

// Queue rows: each line with its entry and, left-joined, every other line of the entry and
// that line's account. Filters follow as a WHERE clause, then the order.
constexpr const char* kSelectQueueRows =
    "SELECT jl.id, jl.entry_id, je.date, je.memo, "
    "CASE WHEN jl.credit > 0 THEN jl.credit ELSE -jl.debit END, "
    "COALESCE(oa.name, ''), COALESCE(ol.account_id, 0) "
    "FROM journal_lines jl "
    "JOIN accounts a ON a.id = jl.account_id "
    "JOIN journal_entries je ON je.id = jl.entry_id "
    "LEFT JOIN journal_lines ol ON ol.entry_id = jl.entry_id AND ol.id != jl.id "
    "LEFT JOIN accounts oa ON oa.id = ol.account_id";
// The rows of one line keep the order of its other lines.
constexpr const char* kNewestFirst = " ORDER BY je.date DESC, jl.id DESC, ol.id";

constexpr const char* kOnAccountCode = "a.code = ?";
// Only the asset, liability and equity types are left out, so any other type word passes as profit
// and loss.
constexpr const char* kOnProfitAndLossAccount =
    "jl.account_id = ? AND a.account_type NOT IN ('asset', 'liability', 'equity')";
// Matches the entry memo only, never a line's own memo.
constexpr const char* kMemoLike = "je.memo LIKE ?";

// Counts queue lines without the join to other lines, so each line counts once even when List
// returns it several times.
constexpr const char* kCountQueue =
    "SELECT COUNT(*) FROM journal_lines jl JOIN accounts a ON a.id = jl.account_id "
    "WHERE a.code = ?";

// Only the newest 5000 lines are read, so a memo used only on older lines yields no history
// suggestion.
constexpr const char* kHistory =
    "SELECT je.memo, jl.account_id FROM journal_lines jl "
    "JOIN accounts a ON a.id = jl.account_id "
    "JOIN journal_entries je ON je.id = jl.entry_id "
    "WHERE a.code != ? AND a.account_type NOT IN ('asset', 'liability', 'equity') "
    "AND a.placeholder = 0 AND a.active = 1 "
    "ORDER BY je.date DESC, jl.id DESC LIMIT 5000";

// Column order follows kSelectQueueRows: the amount is the credit as a positive figure or the
// debit negated; a line alone in its entry gets an empty name and account id 0.
model::UncategorizedTransaction rowFromStatement(const db::Statement& row) {
  return {row.int64(0), row.int64(1), row.text(2), row.text(3),
          row.int64(4), row.text(5),  row.int64(6)};
}

// The filter gives both the WHERE text and its bound values; the order clause is appended after
// it.
Result<std::vector<model::UncategorizedTransaction>> selectRows(db::Database& db,
                                                                const SqlParts& filter) {
  return withConnection(db, [&](db::Connection& conn) {
    return selectAll(conn, kSelectQueueRows + filter.where() + kNewestFirst, rowFromStatement,
                     filter);
  });
}

// Memos stay in row order, so memos[i] belongs to rows[i].
std::vector<std::string> normalizedMemos(std::span<const model::UncategorizedTransaction> rows) {
  std::vector<std::string> memos;
  memos.reserve(rows.size());
  for (const auto& row : rows) memos.push_back(NormalizeMemo(row.memo));
  return memos;
}

}  // namespace

// Keeps the first row of each line id; because the rows of a line follow its other lines by id,
// the survivor names the lowest-id other line. A line in a three-line entry arrives as two rows,
// and only the first is kept.
std::vector<model::UncategorizedTransaction> distinctLines(
    std::span<const model::UncategorizedTransaction> rows) {
  std::vector<model::UncategorizedTransaction> lines;
  std::unordered_set<int64_t> seen;
  for (const auto& row : rows) {
    if (seen.insert(row.lineId).second) lines.push_back(row);
  }
  return lines;
}

// Split rules and rules with no account give nullptr, so ApplyRules leaves those lines queued.
const model::Rule* singleRule(const RuleMatches& rules, const std::string& key) {
  auto found = rules.find(key);
  if (found == rules.end() || found->second.ruleType != model::kRuleSingle ||
      !found->second.accountId)
    return nullptr;
  return &found->second;
}

Result<std::vector<model::UncategorizedTransaction>> CategorizeStore::List() const {
  SqlParts filter;
  filter.add(kOnAccountCode, {std::string(model::kUncategorizedCode)});
  return selectRows(*db_, filter);
}

Result<int64_t> CategorizeStore::Count() const {
  return withConnection(*db_, [](db::Connection& conn) {
    return valueOr(selectOne(conn, kCountQueue, firstInt64, model::kUncategorizedCode), 0);
  });
}

// Memos that normalize to an empty key are skipped; try_emplace keeps the first, newest, account
// for a key.
Result<HistorySuggestions> CategorizeStore::Suggestions() const {
  HistorySuggestions history;
  // Newest first, so the first account seen for a memo is its latest use.
  auto remember = [&](const db::Statement& row) {
    std::string key = NormalizeMemo(row.text(0));
    if (!key.empty()) history.try_emplace(std::move(key), row.int64(1));
  };
  auto walked = withConnection(*db_, [&](db::Connection& conn) {
    return selectEach(conn, kHistory, remember, model::kUncategorizedCode);
  });
  if (!walked) return std::unexpected(walked.error());
  return history;
}

Result<FuzzyMatches> CategorizeStore::FuzzySuggestions() const {
  auto rows = List();
  if (!rows) return std::unexpected(rows.error());
  const std::vector<std::string> memos = normalizedMemos(*rows);
  // Suggestions only fill gaps: failed lookups explain nothing.
  const RuleMatches exact = rules_->MatchRules(memos).value_or(RuleMatches{});
  const HistorySuggestions history = Suggestions().value_or(HistorySuggestions{});
  std::vector<std::string> unmatched;  // FuzzyMatchRules drops repeats
  // Memos with an exact rule of any type or a history suggestion are skipped, as are empty ones.
  for (const auto& memo : memos) {
    if (!memo.empty() && !exact.contains(memo) && !history.contains(memo))
      unmatched.push_back(memo);
  }
  // With nothing unmatched, FuzzyMatchRules is not called.
  if (unmatched.empty()) return FuzzyMatches{};
  return rules_->FuzzyMatchRules(unmatched, kFuzzyMinScore);
}

Result<model::ApplyRulesResult> CategorizeStore::ApplyRules() const {
  auto rows = List();
  if (!rows) return std::unexpected(rows.error());
  const auto lines = distinctLines(*rows);
  const std::vector<std::string> memos = normalizedMemos(lines);
  auto rules = rules_->MatchRules(memos);
  if (!rules) return std::unexpected(rules.error());

  model::ApplyRulesResult result;
  std::vector<model::BatchCategorizeItem> moves;
  std::vector<std::string> matchedRules;  // the rule behind each move, for its hit count
  // Counts and messages refer to one entry per line, since lines was folded by distinctLines.
  for (size_t i = 0; i < lines.size(); ++i) {
    const model::Rule* rule = singleRule(*rules, memos[i]);
    if (rule == nullptr) continue;
    // The empty note leaves the line memo as it is.
    moves.push_back({lines[i].lineId, *rule->accountId, ""});
    matchedRules.push_back(rule->normalizedMemo);
    result.items.push_back({lines[i].date, lines[i].memo, lines[i].amount, rule->accountName});
  }
  // No matching line gives a default result without opening a transaction.
  if (moves.empty()) return model::ApplyRulesResult{};
  // One failing move rolls back all of them and returns the error before any hit count changes.
  if (auto moved = BatchCategorize(moves); !moved) return std::unexpected(moved.error());
  // Hit counts are bookkeeping of the rules; the moves stand whatever happens to them.
  (void)rules_->IncrementHitCounts(matchedRules);
  result.applied = static_cast<int64_t>(moves.size());
  return result;
}

Result<std::vector<model::UncategorizedTransaction>> CategorizeStore::SearchLines(
    int64_t accountId, std::string_view memo) const {
  SqlParts filter;
  filter.add(kOnProfitAndLossAccount, {accountId});
  // The user's own "%" and "_" stay wildcards; the text only ever travels as a parameter.
  if (!memo.empty()) filter.add(kMemoLike, {"%" + std::string(memo) + "%"});
  return selectRows(*db_, filter);
}

}  // namespace tallyfox::store
