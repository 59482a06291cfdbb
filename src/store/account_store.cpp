/*
 * Implements AccountStore's account reads and writes, plus checks that other code runs on an
 * account before using it. Reads share one query that joins accounts with their balances, grouped
 * per account and ordered by code. Each row becomes a model::Account whose balance is signed by
 * its type, and sum overflows become explained errors. Writes run in a transaction: they check the
 * code, the parent and the type and state rules, then write, then read the account back on the
 * same connection. Database failures travel in the outer Result; refusals such as conflict or
 * invalidRequest travel in the inner Checked for the caller to report.
 */
#include "store/account_store.h"

#include <fmt/format.h>

#include "store/balance.h"
#include "store/query.h"
#include "store/report_sql.h"
#include "store/sql_parts.h"
#include "store/sum_overflow.h"

namespace tallyfox::store {
namespace {

// Any WHERE filter is inserted between this text and kGroupByAccount.
constexpr const char* kSelectAccounts = report_sql::kAccountsWithBalances;
constexpr const char* kGroupByAccount = " GROUP BY a.id ORDER BY a.code";
// Same columns as List, narrowed to one id; a missing id gives no row.
const std::string kSelectAccount =
    kSelectAccounts + std::string(" WHERE a.id = ?") + kGroupByAccount;
constexpr const char* kSelectName = "SELECT name FROM accounts WHERE id = ?";

constexpr const char* kInsertAccount =
    "INSERT INTO accounts (code, name, account_type, parent_id, placeholder) "
    "VALUES (?, ?, ?, ?, ?)";
constexpr const char* kSelectAccountFlags = "SELECT active, placeholder FROM accounts WHERE id = ?";
// Finds whether a code is already taken before an insert.
constexpr const char* kSelectCode = "SELECT id FROM accounts WHERE code = ?";
constexpr const char* kSelectTypeAndCode = "SELECT account_type, code FROM accounts WHERE id = ?";
// Existence only: LIMIT 1 stops at the first line.
constexpr const char* kSelectAnyLine = "SELECT 1 FROM journal_lines WHERE account_id = ? LIMIT 1";

// Column positions must match kAccountsWithBalances: column 7 is the raw balance, signed by the
// type in column 3.
model::Account accountFromRow(const db::Statement& row) {
  return {.id = row.int64(0),
          .code = row.text(1),
          .name = row.text(2),
          .accountType = row.text(3),
          .parentId = row.optionalInt64(4),
          .placeholder = row.int64(5) != 0,
          .active = row.int64(6) != 0,
          .balance = signedBalance(row.textView(3), row.int64(7)),
          .createdAt = row.text(8),
          .updatedAt = row.text(9)};
}

// selectOne yields an empty optional when no account has the id.
Result<std::optional<model::Account>> selectAccount(db::Connection& conn, int64_t id) {
  return selectOne(conn, kSelectAccount, refusingDayTotalsBeyond64Bits(conn, 10, accountFromRow),
                   id);
}

// A parent must exist; nothing else of it is tested.
Result<Checked<void>> checkParent(db::Connection& conn, std::optional<int64_t> parentId) {
  // No requested parent means nothing to check.
  if (!parentId) return Checked<void>();
  // Only existence matters here: an inactive or placeholder parent is accepted.
  auto parent = readPostability(conn, *parentId);
  if (!parent) return std::unexpected(parent.error());
  if (*parent == Postability::kMissing)
    return Checked<void>(invalidRequest(fmt::format("parent account {} not found", *parentId)));
  return Checked<void>();
}

// A type decides the sign of every balance and report row the account's lines feed, so only an
// account without lines changes type. The uncategorized account is where imports park what
// they cannot place: it keeps its type and stays active. A missing account passes (the caller
// answers it).
Result<Checked<void>> checkTypeAndState(db::Connection& conn, int64_t id,
                                        const model::UpdateAccountRequest& request) {
  // Only an explicit active = false counts; setting active to true is never refused here.
  const bool deactivating = request.active && !*request.active;
  if (!request.accountType && !deactivating) return Checked<void>();
  struct Current {
    std::string accountType;
    std::string code;
  };
  auto current = selectOne(
      conn, kSelectTypeAndCode,
      [](const db::Statement& row) {
        return Current{row.text(0), row.text(1)};
      },
      id);
  if (!current) return std::unexpected(current.error());
  if (!*current) return Checked<void>();
  // Naming the current type again is no change, so it skips the line check.
  const bool retyping = request.accountType && *request.accountType != (*current)->accountType;
  if ((*current)->code == model::kUncategorizedCode && (retyping || deactivating))
    return Checked<void>(
        conflict("the uncategorized account cannot change type or be deactivated"));
  if (!retyping) return Checked<void>();
  // One line is enough to block a type change.
  auto line = selectOne(conn, kSelectAnyLine, firstInt64, id);
  if (!line) return std::unexpected(line.error());
  if (*line)
    return Checked<void>(
        conflict(fmt::format("account {} has journal lines; its type cannot change", id)));
  return Checked<void>();
}

}  // namespace

// Inactive takes precedence: an inactive placeholder reads as kInactive. When no row is found,
// valueOr turns it into kMissing.
Result<Postability> readPostability(db::Connection& conn, int64_t accountId) {
  auto read = [](const db::Statement& row) {
    if (row.int64(0) == 0) return Postability::kInactive;
    return row.int64(1) != 0 ? Postability::kPlaceholder : Postability::kPostable;
  };
  return valueOr(selectOne(conn, kSelectAccountFlags, read, accountId), Postability::kMissing);
}

// Each refusal is a format string with one slot for the account id. fmt::runtime is needed because
// the strings are not known at compile time.
Status requirePostable(db::Connection& conn, int64_t accountId, const Refusals& refusals) {
  auto postability = readPostability(conn, accountId);
  if (!postability) return std::unexpected(postability.error());
  if (*postability == Postability::kPostable) return {};
  const char* refusal = *postability == Postability::kMissing    ? refusals.missing
                        : *postability == Postability::kInactive ? refusals.inactive
                                                                 : refusals.placeholder;
  return fail(fmt::format(fmt::runtime(refusal), accountId));
}

// Unlike requirePostable, this accepts inactive and placeholder accounts; only a missing one
// fails.
Status requireAccount(db::Connection& conn, int64_t accountId) {
  auto postability = readPostability(conn, accountId);
  if (!postability) return std::unexpected(postability.error());
  if (*postability == Postability::kMissing)
    return fail(fmt::format("account {} not found", accountId));
  return {};
}

Result<std::optional<std::string>> readAccountName(db::Connection& conn, int64_t accountId) {
  return selectOne(conn, kSelectName, firstText, accountId);
}

Result<std::vector<model::Account>> AccountStore::List(const std::string& type,
                                                       std::optional<bool> active) const {
  // An empty type lists every type, and an absent `active` lists both states.
  SqlParts filter;
  if (!type.empty()) filter.add("a.account_type = ?", {type});
  // The bool is bound as 0 or 1.
  if (active) filter.add("a.active = ?", {int64_t{*active}});
  return withConnection(*db_, [&](db::Connection& conn) {
    return explainingSumOverflow(
        conn, selectAll(conn, kSelectAccounts + filter.where() + kGroupByAccount,
                        refusingDayTotalsBeyond64Bits(conn, 10, accountFromRow), filter));
  });
}

Result<std::optional<model::Account>> AccountStore::Get(int64_t id) const {
  return withConnection(*db_, [&](db::Connection& conn) {
    return explainingSumOverflow(conn, selectAccount(conn, id));
  });
}

Result<Checked<model::Account>> AccountStore::Create(
    const model::CreateAccountRequest& request) const {
  // The type is validated before any database work.
  if (!model::isAccountType(request.accountType))
    return fail(fmt::format("invalid account_type: {}", request.accountType));
  using Created = Checked<model::Account>;
  return withTransaction(*db_, [&](db::Connection& conn) -> Result<Created> {
    // The check runs inside the transaction, so the lookup and the insert see the same state.
    auto taken = selectOne(conn, kSelectCode, firstInt64, request.code);
    if (!taken) return std::unexpected(taken.error());
    if (*taken)
      return Created(conflict(fmt::format("account code {} already exists", request.code)));
    auto parent = checkParent(conn, request.parentId);
    if (!parent) return std::unexpected(parent.error());
    // A parent refusal becomes the inner error of the result, not a database failure.
    if (!*parent) return Created(std::unexpected(parent->error()));
    auto id = insert(conn, kInsertAccount, request.code, request.name, request.accountType,
                     request.parentId, int64_t{request.placeholder});
    if (!id) return std::unexpected(id.error());
    // Read back in the same transaction, so the result carries database-filled columns such as
    // created_at.
    auto account = requireFound(selectAccount(conn, *id), "account not found");
    if (!account) return std::unexpected(account.error());
    return Created(std::move(*account));
  });
}

Result<Checked<std::optional<model::Account>>> AccountStore::Update(
    int64_t id, const model::UpdateAccountRequest& request) const {
  // Only the given fields are assigned. Their arguments are bound in this order, before the id.
  SqlParts assignments;
  if (request.name) assignments.add("name = ?", {*request.name});
  if (request.active) assignments.add("active = ?", {int64_t{*request.active}});
  if (request.parentId) assignments.add("parent_id = ?", {*request.parentId});
  if (request.accountType) assignments.add("account_type = ?", {*request.accountType});
  using Updated = Checked<std::optional<model::Account>>;
  // An unknown type is refused before a transaction opens.
  if (request.accountType && !model::isAccountType(*request.accountType))
    return Updated(invalidRequest(fmt::format("invalid account_type: {}", *request.accountType)));
  return withTransaction(*db_, [&](db::Connection& conn) -> Result<Updated> {
    // The parent check runs first; the first refusal is returned and nothing is written.
    auto parent = checkParent(conn, request.parentId);
    if (!parent) return std::unexpected(parent.error());
    if (!*parent) return Updated(std::unexpected(parent->error()));
    auto allowed = checkTypeAndState(conn, id, request);
    if (!allowed) return std::unexpected(allowed.error());
    if (!*allowed) return Updated(std::unexpected(allowed->error()));
    // With no fields given, nothing is written and updated_at stays as it was; the current account
    // is still returned.
    if (!assignments.empty()) {
      assignments.add("updated_at = datetime('now')");
      auto updated =
          execute(conn, "UPDATE accounts SET " + assignments.joined(", ") + " WHERE id = ?",
                  assignments, id);
      if (!updated) return std::unexpected(updated.error());
    }
    // A missing id yields an empty optional, not an error.
    auto account = selectAccount(conn, id);
    if (!account) return std::unexpected(account.error());
    return Updated(std::move(*account));
  });
}

}  // namespace tallyfox::store
