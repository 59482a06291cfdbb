#include "store/import_transfers.h"

#include <cstdlib>

#include "model/account.h"
#include "store/account_store.h"
#include "store/categorize_store.h"
#include "store/import_transfer_words.h"
#include "store/memo_key.h"
#include "store/query.h"
#include "util/time.h"

namespace tallyfox::store {
namespace {

// Lines recorded by an import into their own account, leaving out card imports made while card
// amounts were read negated (their sides are the wrong way round); then the uncategorized
// account, by its code.
const std::string kLinkedAndQueue =
    "WITH linked (line_id, account_id) AS ("
    "SELECT h.journal_line_id, i.account_id FROM import_hashes h "
    "JOIN imports i ON i.id = h.import_id WHERE h.journal_line_id IS NOT NULL "
    "AND NOT (i.format = 'chase_credit' AND i.id <= COALESCE((SELECT CAST(value AS INTEGER) "
    "FROM settings WHERE key = 'chase_credit_old_sign_through_import' AND value <> ''), 0))), "
    "queue (id) AS (SELECT id FROM accounts WHERE code = ?) ";

// Each line with its two-line entry's other line, when that line is on an asset or liability.
const std::string kSelectHalves =
    kLinkedAndQueue +
    "SELECT l.id, je.id, l.debit - l.credit, je.date, je.memo, o.account_id, oa.name, "
    "l.account_id <> (SELECT id FROM queue) "
    "FROM journal_entries je JOIN journal_lines l ON l.entry_id = je.id "
    "JOIN journal_lines o ON o.entry_id = je.id AND o.id <> l.id "
    "JOIN accounts oa ON oa.id = o.account_id "
    "WHERE oa.account_type IN ('asset', 'liability') AND oa.placeholder = 0 "
    "AND (SELECT COUNT(*) FROM journal_lines c WHERE c.entry_id = je.id) = 2 ";

// The unary pluses keep SQLite from driving the join's index search by every linked line
// (once per candidate line: hours on a large book); the set is built once and probed instead.
const std::string kImportedHalf =
    "je.source = 'import' AND (+o.id, +o.account_id) IN (SELECT line_id, account_id FROM linked)";

// Binds: the uncategorized code, the window's first and last day, the imported account twice.
const std::string kSelectRowHalves =
    kSelectHalves +
    "AND je.date BETWEEN ? AND ? AND o.account_id <> ? AND ("
    "(l.account_id = (SELECT id FROM queue) AND " +
    kImportedHalf + ") OR (l.account_id = ? AND (je.source = 'manual' OR (" + kImportedHalf +
    " AND l.id NOT IN (SELECT journal_line_id FROM import_hashes "
    "WHERE journal_line_id IS NOT NULL)))))";

// Binds: the uncategorized code.
const std::string kSelectQueuedHalves = kSelectHalves +
                                        "AND l.account_id = (SELECT id FROM queue) AND " +
                                        kImportedHalf + " ORDER BY je.date, l.id";

TransferHalf halfFromRow(const db::Statement& row) {
  TransferHalf half{.lineId = row.int64(0),
                    .entryId = row.int64(1),
                    .signedAmount = row.int64(2),
                    .date = row.text(3),
                    .memo = row.text(4),
                    .accountId = row.int64(5),
                    .accountName = row.text(6),
                    .recorded = row.int64(7) != 0};
  half.day = util::parseDay(half.date).value_or(std::chrono::sys_days{});
  return half;
}

int64_t daysApart(std::chrono::sys_days a, std::chrono::sys_days b) {
  return std::llabs((a - b).count());
}

// Index into `halves` of the untaken one in `candidates` nearest to `day` within
// kTransferDays, then with the lowest line id; nullopt when none qualifies.
template <class Usable>
std::optional<size_t> nearest(const std::vector<TransferHalf>& halves,
                              const std::vector<size_t>& candidates, std::chrono::sys_days day,
                              Usable usable) {
  std::optional<size_t> best;
  for (const size_t i : candidates) {
    if (!usable(i)) continue;
    const int64_t apart = daysApart(halves[i].day, day);
    if (apart > kTransferDays) continue;
    if (!best || apart < daysApart(halves[*best].day, day) ||
        (apart == daysApart(halves[*best].day, day) && halves[i].lineId < halves[*best].lineId))
      best = i;
  }
  return best;
}

bool containsDigits(std::string_view memo, const std::string& digits) {
  return !digits.empty() && memo.find(digits) != std::string_view::npos;
}

bool ruleNames(const model::Rule* rule, int64_t accountId) {
  return rule != nullptr && rule->accountId == accountId;
}

}  // namespace

Result<TransferFinder> TransferFinder::load(db::Connection& conn, int64_t accountId,
                                            std::chrono::sys_days first,
                                            std::chrono::sys_days last) {
  TransferFinder finder;
  finder.accountId_ = accountId;
  auto name = readAccountName(conn, accountId);
  if (!name) return std::unexpected(name.error());
  finder.accountDigits_ = fourDigitTail(name->value_or(""));
  const std::chrono::days window{kTransferDays};
  auto halves = selectAll(conn, kSelectRowHalves, halfFromRow, model::kUncategorizedCode,
                          util::formatDay(first - window), util::formatDay(last + window),
                          accountId, accountId);
  if (!halves) return std::unexpected(halves.error());
  finder.halves_ = std::move(*halves);
  finder.taken_.assign(finder.halves_.size(), false);
  for (size_t i = 0; i < finder.halves_.size(); ++i) {
    finder.normalizedMemos_.push_back(NormalizeMemo(finder.halves_[i].memo));
    finder.byAmount_[finder.halves_[i].signedAmount].push_back(i);
  }
  return finder;
}

std::vector<std::string> TransferFinder::memos() const { return normalizedMemos_; }

std::optional<model::ImportTransfer> TransferFinder::take(std::string_view date,
                                                          std::string_view description,
                                                          int64_t amount,
                                                          const model::Rule* rowRule) {
  auto candidates = byAmount_.find(amount);
  auto day = util::parseDay(date);
  if (candidates == byAmount_.end() || !day) return std::nullopt;
  auto found = nearest(halves_, candidates->second, *day, [&](size_t i) { return !taken_[i]; });
  if (!found) return std::nullopt;
  taken_[*found] = true;
  const TransferHalf& half = halves_[*found];
  return model::ImportTransfer{.entryId = half.entryId,
                               .lineId = half.lineId,
                               .accountId = half.accountId,
                               .accountName = half.accountName,
                               .date = half.date,
                               .memo = half.memo,
                               .confidence = confidence(*found, description, rowRule),
                               .recorded = half.recorded};
}

// A transfer already recorded is certain. Otherwise amount and date alone also match
// coincidences (a refund two days after an equal payment), so the pairing is only "possible"
// unless the memos, the account names or the user's own rules point to a transfer.
std::string TransferFinder::confidence(size_t index, std::string_view description,
                                       const model::Rule* rowRule) const {
  const TransferHalf& half = halves_[index];
  const std::string otherDigits = fourDigitTail(half.accountName);
  const bool high = half.recorded || (hasTransferWord(description) && hasTransferWord(half.memo)) ||
                    containsDigits(description, accountDigits_) ||
                    containsDigits(half.memo, accountDigits_) ||
                    containsDigits(description, otherDigits) ||
                    containsDigits(half.memo, otherDigits) || ruleNames(rowRule, half.accountId) ||
                    ruleNames(singleRule(rules_, normalizedMemos_[index]), accountId_);
  return high ? model::kTransferHigh : model::kTransferPossible;
}

Result<std::unordered_map<int64_t, model::TransferHint>> queuedTransferHints(db::Connection& conn) {
  auto halves = selectAll(conn, kSelectQueuedHalves, halfFromRow, model::kUncategorizedCode);
  if (!halves) return std::unexpected(halves.error());
  std::unordered_map<int64_t, std::vector<size_t>> byAmount;
  for (size_t i = 0; i < halves->size(); ++i) byAmount[(*halves)[i].signedAmount].push_back(i);

  auto hintOf = [](const TransferHalf& half) {
    return model::TransferHint{half.lineId, half.entryId, half.accountId, half.accountName,
                               half.date};
  };
  std::unordered_map<int64_t, model::TransferHint> hints;
  for (const auto& half : *halves) {  // oldest first
    if (hints.contains(half.lineId)) continue;
    auto opposite = byAmount.find(-half.signedAmount);
    if (opposite == byAmount.end()) continue;
    auto found = nearest(*halves, opposite->second, half.day, [&](size_t i) {
      const auto& other = (*halves)[i];
      return other.accountId != half.accountId && !hints.contains(other.lineId);
    });
    if (!found) continue;
    const TransferHalf& other = (*halves)[*found];
    hints.emplace(half.lineId, hintOf(other));
    hints.emplace(other.lineId, hintOf(half));
  }
  return hints;
}

}  // namespace tallyfox::store
