// The chart of accounts with balances, and the ledger of one account.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "model/account.h"
#include "model/pagination.h"
#include "store/refusal.h"
#include "util/result.h"

namespace tallyfox::store {

// Which lines of an account its ledger shows, and in which order.
struct LedgerQuery {
  int64_t accountId = 0;
  std::string from;    // entry date on or after, when not empty
  std::string to;      // entry date on or before, when not empty
  std::string memo;    // contained in the entry or line memo (LIKE), when not empty
  int64_t amount = 0;  // equal to the debit or the credit, when not 0
  bool descending = false;
  model::PageRequest page;
};

// A page holding every line of a ledger.
inline constexpr model::PageRequest kWholeLedger{1, std::numeric_limits<int64_t>::max()};

// One page of a ledger. Each row's balance is the signed sum of the matching lines from
// the oldest up to that row, so a line shows the same balance on every page and order.
struct LedgerPage {
  std::vector<model::LedgerRow> rows;
  int64_t total = 0;            // matching lines before paging
  int64_t filteredBalance = 0;  // signed sum of all matching lines
};

// Whether an account may take postings, tested in this order: it exists, it is active, it is
// not a placeholder (a category header).
enum class Postability { kPostable, kMissing, kInactive, kPlaceholder };

// The postability of account `accountId`, read on `conn`; each caller words its own refusal.
Result<Postability> readPostability(db::Connection& conn, int64_t accountId);

// What an operation answers when an account cannot take postings, by reason: fmt texts in which
// `{}` stands for the account id (a text may leave it out).
struct Refusals {
  const char* missing;
  const char* inactive;
  const char* placeholder;
};

// Succeeds when account `accountId` can take postings; else fails with the refusal for why not.
Status requirePostable(db::Connection& conn, int64_t accountId, const Refusals& refusals);

// Succeeds when account `accountId` exists, whatever its state; else fails "account %d not found".
Status requireAccount(db::Connection& conn, int64_t accountId);

// The name of account `accountId`; nullopt when there is no such account.
Result<std::optional<std::string>> readAccountName(db::Connection& conn, int64_t accountId);

// Accounts of one book. Thread-safe; borrows the book handle. Each operation is one
// statement or a read, so it needs no lock of its own.
class AccountStore {
 public:
  explicit AccountStore(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

  // Accounts ordered by code, each with its balance, from one grouped query. An empty
  // `type` and an absent `active` do not filter.
  Result<std::vector<model::Account>> List(const std::string& type,
                                           std::optional<bool> active) const;
  // nullopt when no account has the id.
  Result<std::optional<model::Account>> Get(int64_t id) const;
  // Fails with "invalid account_type: <type>" for a type outside the eight; refuses a code
  // the chart already has (a conflict) and a parent that does not exist.
  Result<Checked<model::Account>> Create(const model::CreateAccountRequest& request) const;
  // Sets the present fields and touches updated_at only when something was set. Refuses a
  // parent that does not exist and a type outside the eight (invalid), a new type for an
  // account with journal lines, and a new type or deactivation of the uncategorized account
  // (conflicts). nullopt when no account has the id.
  Result<Checked<std::optional<model::Account>>> Update(
      int64_t id, const model::UpdateAccountRequest& request) const;
  // A page of the account's ledger; an unknown account has no lines. At most four
  // statements, read in one snapshot, whatever the page.
  Result<LedgerPage> Ledger(const LedgerQuery& query) const;

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace tallyfox::store
