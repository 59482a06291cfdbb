/*
 * Builds the journal lines one imported statement row posts: a two-line standard entry, a payout
 * entry with net, gross and an optional fee line, or a rule split whose shares of the amount go to
 * several accounts. checkPayoutBalance and splitPercentsUsable are the checks a row must pass
 * before the payout and split builders give balanced lines. ImportAccounts caches, per account,
 * whether it can take postings, read on the commit's connection, so each account a rule names is
 * read at most once per commit. Every builder puts the imported account's line first.
 */
#include "store/import_lines.h"

#include <fmt/format.h>

#include <limits>

#include "store/account_store.h"

namespace tallyfox::store {
namespace {

constexpr const char* kProcessingFeeMemo = "Stripe processing fee";
constexpr const char* kDisputeFeeMemo = "Stripe dispute fee";

// A line with `amount` on the debit side when `debit`, else on the credit side.
model::CreateJournalLineRequest sideLine(int64_t accountId, bool debit, int64_t amount,
                                         const std::string& memo) {
  // The unused side is always 0, so a line has exactly one positive side only when `amount` is
  // above 0.
  return debit ? model::CreateJournalLineRequest{accountId, amount, 0, memo}
               : model::CreateJournalLineRequest{accountId, 0, amount, memo};
}

// |value|; callers have refused amounts beyond the books' limit.
int64_t magnitude(int64_t value) { return value < 0 ? -value : value; }

// Gives -1, 0 or 1, so net and gross signs are compared without multiplying them: sign(-6500) and
// sign(-5000) are both -1.
int sign(int64_t value) { return (value > 0) - (value < 0); }

// The line on the imported account: debit A when A > 0, else credit -A.
model::CreateJournalLineRequest importedLine(int64_t importedAccount,
                                             const model::ImportCommitRow& row) {
  return sideLine(importedAccount, row.amount > 0, magnitude(row.amount), row.description);
}

}  // namespace

ImportLines standardLines(int64_t importedAccount, int64_t contraAccount,
                          const model::ImportCommitRow& row) {
  // The contra line takes the debit when the amount is 0 or less: an amount of -2500 credits the
  // imported account 2500 and debits the contra account 2500.
  return {importedLine(importedAccount, row),
          sideLine(contraAccount, row.amount <= 0, magnitude(row.amount), row.description)};
}

Status checkPayoutBalance(const model::ImportCommitRow& row) {
  // A zero net or gross would leave a line with no positive side, which the database refuses, so
  // no message is made here.
  if (row.amount == 0 || row.gross == 0) return {};
  if (row.fee < 0) return fail(fmt::format("payout fee {} is negative", row.fee));
  // Worked cases that pass: net 9680, gross 10000, fee 320 (10000 - 320 = 9680); net -6500, gross
  // -5000, fee 1500 (-5000 - 1500 = -6500).
  if (sign(row.amount) != sign(row.gross))
    return fail(
        fmt::format("payout net {} and gross {} have different signs", row.amount, row.gross));
  // Wide enough that no gross and fee overflow.
  if (static_cast<__int128>(row.gross) - row.fee != row.amount)
    return fail(
        fmt::format("payout net {} is not gross {} minus fee {}", row.amount, row.gross, row.fee));
  return {};
}

ImportLines stripeLines(int64_t payoutAccount, int64_t contraAccount, int64_t feeAccount,
                        int64_t uncategorizedAccount, const model::ImportCommitRow& row) {
  // For net 9680, gross 10000, fee 320: payout debited 9680, contra credited 10000, fee line
  // debited 320, each side totalling 10000. For net -6500, gross -5000, fee 1500: payout credited
  // 6500, contra debited 5000, fee debited 1500.
  ImportLines lines{
      importedLine(payoutAccount, row),
      sideLine(contraAccount, row.amount <= 0, magnitude(row.gross), row.description)};
  if (row.fee != 0) {
    // A negative gross sends the fee to the uncategorized account instead of the fee account.
    const bool dispute = row.gross < 0;
    lines.push_back({dispute ? uncategorizedAccount : feeAccount, magnitude(row.fee), 0,
                     dispute ? kDisputeFeeMemo : kProcessingFeeMemo});
  }
  return lines;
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
  // Truncation only rounds down, so whole - sum is never negative here. Example: 10001 at
  // 6000/4000 gives 6000 and 4000, and the 1 left over makes the first share 6001; 10000 at
  // 3000/2000 gives 3000 and 2000, and the first takes the 5000 left to become 8000.
  if (!shares.empty() && whole - sum > 0) shares.front() += whole - sum;
  return shares;
}

ImportLines splitRuleLines(int64_t importedAccount, std::span<const model::RuleSplitItem> items,
                           const model::ImportCommitRow& row) {
  ImportLines lines{importedLine(importedAccount, row)};
  const auto shares = splitShares(magnitude(row.amount), items);
  for (size_t i = 0; i < items.size(); ++i) {
    // A zero share would write a line with no positive side, so it is left out: 1 cent at
    // 6000/4000 writes only the first item's line.
    if (shares[i] == 0) continue;
    lines.push_back(sideLine(items[i].accountId, row.amount <= 0, shares[i], row.description));
  }
  return lines;
}

Result<bool> ImportAccounts::postable(int64_t accountId) {
  // Both answers are cached, so an account found unpostable is not read again in this transaction.
  if (auto known = known_.find(accountId); known != known_.end()) return known->second;
  auto postability = readPostability(conn_, accountId);
  // A failed read is returned without caching, so a later call for the same account reads again.
  if (!postability) return std::unexpected(postability.error());
  const bool usable = *postability == Postability::kPostable;
  known_.emplace(accountId, usable);
  return usable;
}

Result<bool> ImportAccounts::splitUsable(std::span<const model::RuleSplitItem> items) {
  if (!splitPercentsUsable(items)) return false;
  for (const auto& item : items) {
    auto usable = postable(item.accountId);
    // Hands back either the read error or false for the first account that cannot post; later
    // accounts are not read.
    if (!usable || !*usable) return usable;
  }
  return true;
}

}  // namespace tallyfox::store
