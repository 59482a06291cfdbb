#include "store/account_store.h"

#include <fmt/format.h>

#include "store/balance.h"
#include "store/query.h"
#include "store/sql_parts.h"

namespace tallyfox::store {
namespace {

// Every account row joined to its lines; the balance is raw until signed by its type.
constexpr const char* kSelectAccounts =
    "SELECT a.id, a.code, a.name, a.account_type, a.parent_id, a.placeholder, a.active, "
    "COALESCE(SUM(jl.debit) - SUM(jl.credit), 0), a.created_at, a.updated_at "
    "FROM accounts a LEFT JOIN journal_lines jl ON jl.account_id = a.id";
constexpr const char* kGroupByAccount = " GROUP BY a.id ORDER BY a.code";

constexpr const char* kInsertAccount =
    "INSERT INTO accounts (code, name, account_type, parent_id, placeholder) "
    "VALUES (?, ?, ?, ?, ?)";

model::Account accountFromRow(const db::Statement& row) {
  model::Account account;
  account.id = row.int64(0);
  account.code = row.text(1);
  account.name = row.text(2);
  account.accountType = row.text(3);
  account.parentId = row.optionalInt64(4);
  account.placeholder = row.int64(5) != 0;
  account.active = row.int64(6) != 0;
  account.balance = signedBalance(account.accountType, row.int64(7));
  account.createdAt = row.text(8);
  account.updatedAt = row.text(9);
  return account;
}

Result<std::vector<model::Account>> selectAccounts(db::Connection& conn, const SqlParts& filter) {
  auto stmt = conn.prepare(std::string(kSelectAccounts) + filter.where() + kGroupByAccount);
  if (!stmt) return std::unexpected(stmt.error());
  filter.bindTo(*stmt);
  return collect(*stmt, accountFromRow);
}

Result<std::optional<model::Account>> selectAccount(db::Connection& conn, int64_t id) {
  SqlParts filter;
  filter.add("a.id = ?", {id});
  auto accounts = selectAccounts(conn, filter);
  if (!accounts) return std::unexpected(accounts.error());
  if (accounts->empty()) return std::nullopt;
  return std::move(accounts->front());
}

}  // namespace

Result<std::vector<model::Account>> AccountStore::List(const std::string& type,
                                                       std::optional<bool> active) const {
  SqlParts filter;
  if (!type.empty()) filter.add("a.account_type = ?", {type});
  if (active) filter.add("a.active = ?", {int64_t{*active}});
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  return selectAccounts(**conn, filter);
}

Result<std::optional<model::Account>> AccountStore::Get(int64_t id) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  return selectAccount(**conn, id);
}

Result<model::Account> AccountStore::Create(const model::CreateAccountRequest& request) const {
  if (!model::isAccountType(request.accountType))
    return fail(fmt::format("invalid account_type: {}", request.accountType));
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto inserted = change(**conn, kInsertAccount, request.code, request.name, request.accountType,
                         request.parentId, int64_t{request.placeholder});
  if (!inserted) return std::unexpected(inserted.error());
  auto account = selectAccount(**conn, (*conn)->lastInsertId());
  if (!account) return std::unexpected(account.error());
  if (!*account) return fail("account not found");
  return std::move(**account);
}

Result<std::optional<model::Account>> AccountStore::Update(
    int64_t id, const model::UpdateAccountRequest& request) const {
  SqlParts assignments;
  if (request.name) assignments.add("name = ?", {*request.name});
  if (request.active) assignments.add("active = ?", {int64_t{*request.active}});
  if (request.parentId) assignments.add("parent_id = ?", {*request.parentId});
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  if (!assignments.empty()) {
    assignments.add("updated_at = datetime('now')");
    auto update =
        (*conn)->prepare("UPDATE accounts SET " + assignments.joined(", ") + " WHERE id = ?");
    if (!update) return std::unexpected(update.error());
    update->bind(assignments.bindTo(*update), id);
    if (auto updated = update->run(); !updated) return std::unexpected(updated.error());
  }
  return selectAccount(**conn, id);
}

}  // namespace tallyfox::store
