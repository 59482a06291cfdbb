// The journal lines of one imported statement row: the standard, payout and split layouts.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "db/sqlite.h"
#include "model/import.h"
#include "model/journal.h"
#include "model/rule.h"
#include "util/result.h"

namespace tallyfox::store {

// The lines of one row's entry, in the order they are written. The first is always the line on
// the imported account. Every line carries the row's description as memo, except a payout's
// fee line. A row whose amounts leave a line with no positive side (an amount of 0) is refused
// by the database when its lines are written.
using ImportLines = std::vector<model::CreateJournalLineRequest>;

// Amount A between the imported account and `contraAccount`: the imported account is
// debited A when A > 0, else credited -A; the contra account takes the opposite side.
ImportLines standardLines(int64_t importedAccount, int64_t contraAccount,
                          const model::ImportCommitRow& row);

// Why a payout row's lines would not balance: a negative fee, a net and a gross of
// different signs, or a net that is not gross minus fee. Rows with a net or gross of 0
// pass, since the database refuses their lines anyway.
Status checkPayoutBalance(const model::ImportCommitRow& row);

// Net N on the payout account, gross |G| on `contraAccount` on the other side, and a fee F
// other than 0 debited to `feeAccount` ("Stripe processing fee") or, when G is negative, to
// `uncategorizedAccount` ("Stripe dispute fee"). Balances for rows that pass
// checkPayoutBalance.
ImportLines stripeLines(int64_t payoutAccount, int64_t contraAccount, int64_t feeAccount,
                        int64_t uncategorizedAccount, const model::ImportCommitRow& row);

// True when no percent is negative and together they are at most the whole amount, so no
// share can exceed the row's amount or take a negative side.
bool splitPercentsUsable(std::span<const model::RuleSplitItem> items);

// Each item's share of `whole` cents (not negative): whole x percent / 10000 truncated, with
// what the truncation and any missing percents leave added to the first item. Needs usable
// percents and at least one item; the shares then sum to `whole`.
std::vector<int64_t> splitShares(int64_t whole, std::span<const model::RuleSplitItem> items);

// The amount on the imported account against every item's non-zero share on the other
// side. Needs usable percents and postable accounts (see ImportAccounts).
ImportLines splitRuleLines(int64_t importedAccount, std::span<const model::RuleSplitItem> items,
                           const model::ImportCommitRow& row);

// Whether accounts named by rules can take postings (they exist, are active and are not
// placeholders), read inside the commit's transaction once per account. Must not outlive
// that transaction, whose write lock keeps the answers true.
class ImportAccounts {
 public:
  explicit ImportAccounts(db::Connection& conn) : conn_(conn) {}

  Result<bool> postable(int64_t accountId);
  // Every item's account is postable and the percents are usable.
  Result<bool> splitUsable(std::span<const model::RuleSplitItem> items);

 private:
  db::Connection& conn_;
  std::unordered_map<int64_t, bool> known_;
};

}  // namespace tallyfox::store
