#include "store/import_lines.h"

#include <fmt/format.h>

#include <limits>

#include "store/account_store.h"
#include "store/journal_store.h"

namespace tallyfox::store {
namespace {

constexpr const char* kProcessingFeeMemo = "Stripe processing fee";
constexpr const char* kDisputeFeeMemo = "Stripe dispute fee";

// A line with `amount` on the debit side when `debit`, else on the credit side.
model::CreateJournalLineRequest sideLine(int64_t accountId, bool debit, int64_t amount,
                                         const std::string& memo) {
  return debit ? model::CreateJournalLineRequest{accountId, amount, 0, memo}
               : model::CreateJournalLineRequest{accountId, 0, amount, memo};
}

// |value|; callers have refused -2^63 (checkAmountRange).
int64_t magnitude(int64_t value) { return value < 0 ? -value : value; }

int sign(int64_t value) { return (value > 0) - (value < 0); }

// The line on the imported account: debit A when A > 0, else credit -A.
Result<int64_t> importedLine(db::Connection& conn, int64_t entryId, int64_t importedAccount,
                             const model::ImportCommitRow& row) {
  return JournalStore::insertLineInTx(
      conn, entryId,
      sideLine(importedAccount, row.amount > 0, magnitude(row.amount), row.description));
}

}  // namespace

Result<int64_t> commitStandardLines(db::Connection& conn, int64_t entryId, int64_t importedAccount,
                                    int64_t contraAccount, const model::ImportCommitRow& row) {
  auto first = importedLine(conn, entryId, importedAccount, row);
  if (!first) return first;
  auto contra = JournalStore::insertLineInTx(
      conn, entryId,
      sideLine(contraAccount, row.amount <= 0, magnitude(row.amount), row.description));
  if (!contra) return std::unexpected(contra.error());
  return first;
}

Status checkAmountRange(const model::ImportCommitRow& row) {
  for (int64_t value : {row.amount, row.gross, row.fee}) {
    if (value == std::numeric_limits<int64_t>::min())
      return fail(fmt::format("amount {} is out of range", value));
  }
  return {};
}

Status checkPayoutBalance(const model::ImportCommitRow& row) {
  if (row.amount == 0 || row.gross == 0) return {};
  if (row.fee < 0) return fail(fmt::format("payout fee {} is negative", row.fee));
  if (sign(row.amount) != sign(row.gross))
    return fail(
        fmt::format("payout net {} and gross {} have different signs", row.amount, row.gross));
  // Wide enough that no gross and fee overflow.
  if (static_cast<__int128>(row.gross) - row.fee != row.amount)
    return fail(
        fmt::format("payout net {} is not gross {} minus fee {}", row.amount, row.gross, row.fee));
  return {};
}

Result<int64_t> commitStripeLines(db::Connection& conn, int64_t entryId, int64_t payoutAccount,
                                  int64_t contraAccount, int64_t feeAccount,
                                  int64_t uncategorizedAccount, const model::ImportCommitRow& row) {
  auto first = importedLine(conn, entryId, payoutAccount, row);
  if (!first) return first;
  auto contra = JournalStore::insertLineInTx(
      conn, entryId,
      sideLine(contraAccount, row.amount <= 0, magnitude(row.gross), row.description));
  if (!contra) return std::unexpected(contra.error());
  if (row.fee != 0) {
    const bool dispute = row.gross < 0;
    auto feeLine = JournalStore::insertLineInTx(
        conn, entryId,
        {dispute ? uncategorizedAccount : feeAccount, magnitude(row.fee), 0,
         dispute ? kDisputeFeeMemo : kProcessingFeeMemo});
    if (!feeLine) return std::unexpected(feeLine.error());
  }
  return first;
}

bool splitPercentsUsable(std::span<const model::RuleSplitItem> items) {
  int64_t total = 0;
  for (const auto& item : items) {
    // Stops before the sum of non-negative percents could overflow.
    if (item.percent < 0 || item.percent > model::kWholePercent - total) return false;
    total += item.percent;
  }
  return true;
}

std::vector<int64_t> splitShares(int64_t whole, std::span<const model::RuleSplitItem> items) {
  std::vector<int64_t> shares;
  shares.reserve(items.size());
  int64_t sum = 0;
  for (const auto& item : items) {
    // At most `whole`, since percent <= 10000; wide so the product cannot overflow.
    shares.push_back(
        static_cast<int64_t>(static_cast<__int128>(whole) * item.percent / model::kWholePercent));
    sum += shares.back();
  }
  if (!shares.empty() && whole - sum > 0) shares.front() += whole - sum;
  return shares;
}

Result<int64_t> commitSplitRuleLines(db::Connection& conn, int64_t entryId, int64_t importedAccount,
                                     std::span<const model::RuleSplitItem> items,
                                     const model::ImportCommitRow& row) {
  auto first = importedLine(conn, entryId, importedAccount, row);
  if (!first) return first;
  const auto shares = splitShares(magnitude(row.amount), items);
  for (size_t i = 0; i < items.size(); ++i) {
    if (shares[i] == 0) continue;
    auto line = JournalStore::insertLineInTx(
        conn, entryId, sideLine(items[i].accountId, row.amount <= 0, shares[i], row.description));
    if (!line) return std::unexpected(line.error());
  }
  return first;
}

Result<bool> ImportAccounts::postable(int64_t accountId) {
  if (auto known = known_.find(accountId); known != known_.end()) return known->second;
  auto postability = readPostability(conn_, accountId);
  if (!postability) return std::unexpected(postability.error());
  const bool usable = *postability == Postability::kPostable;
  known_.emplace(accountId, usable);
  return usable;
}

Result<bool> ImportAccounts::splitUsable(std::span<const model::RuleSplitItem> items) {
  if (!splitPercentsUsable(items)) return false;
  for (const auto& item : items) {
    auto usable = postable(item.accountId);
    if (!usable || !*usable) return usable;
  }
  return true;
}

}  // namespace tallyfox::store
