// AccountStore::Ledger: one page of an account's lines with running balances.
#include <string>

#include "store/account_store.h"
#include "store/balance.h"
#include "store/query.h"
#include "store/sql_parts.h"

namespace tallyfox::store {
namespace {

constexpr const char* kLedgerLines =
    " FROM journal_lines jl JOIN journal_entries je ON je.id = jl.entry_id";
// A total order, so every page and both directions see the same sequence.
constexpr const char* kOldestFirst = " ORDER BY je.date ASC, je.id ASC, jl.id ASC";
constexpr const char* kNewestFirst = " ORDER BY je.date DESC, je.id DESC, jl.id DESC";

constexpr const char* kSelectSummary = "SELECT COUNT(*), COALESCE(SUM(jl.debit - jl.credit), 0)";
constexpr const char* kSelectRows =
    "SELECT jl.id, je.id, je.date, je.memo, jl.memo, jl.debit, jl.credit, jl.recon_status";
// The raw sum of the first LIMIT matching lines in a given order; the sub-query keeps
// earlier pages inside the database.
constexpr const char* kSelectLeadingSum =
    "SELECT COALESCE(SUM(d), 0) FROM (SELECT jl.debit - jl.credit AS d";
constexpr const char* kSelectAccountType = "SELECT account_type FROM accounts WHERE id = ?";

SqlParts ledgerFilter(const LedgerQuery& query) {
  SqlParts filter;
  filter.add("jl.account_id = ?", {query.accountId});
  if (!query.from.empty()) filter.add("je.date >= ?", {query.from});
  if (!query.to.empty()) filter.add("je.date <= ?", {query.to});
  if (!query.memo.empty()) {
    std::string pattern = "%" + query.memo + "%";
    filter.add("(je.memo LIKE ? OR jl.memo LIKE ?)", {pattern, pattern});
  }
  if (query.amount != 0)
    filter.add("(jl.debit = ? OR jl.credit = ?)", {query.amount, query.amount});
  return filter;
}

// The statements of one ledger request, sharing its filter and its connection.
class LedgerReader {
 public:
  LedgerReader(db::Connection& conn, const LedgerQuery& query)
      : conn_(conn), filter_(ledgerFilter(query)), where_(kLedgerLines + filter_.where()) {}

  struct Summary {
    int64_t count = 0;
    int64_t rawSum = 0;
  };

  Result<Summary> summary() {
    auto stmt = prepare(kSelectSummary + where_);
    if (!stmt) return std::unexpected(stmt.error());
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    return Summary{stmt->int64(0), stmt->int64(1)};
  }

  Result<std::vector<model::LedgerRow>> rows(bool descending, const model::PageRequest& page) {
    auto stmt = prepare(kSelectRows + where_ + (descending ? kNewestFirst : kOldestFirst) +
                        " LIMIT ? OFFSET ?");
    if (!stmt) return std::unexpected(stmt.error());
    stmt->bind(next(), page.perPage).bind(next() + 1, page.offset());
    return collect(*stmt, [](const db::Statement& row) {
      return model::LedgerRow{row.int64(0), row.int64(1), row.text(2), row.text(3), row.text(4),
                              row.int64(5), row.int64(6), 0,           row.text(7)};
    });
  }

  // The raw sum of the first `count` matching lines in the given order.
  Result<int64_t> leadingSum(bool descending, int64_t count) {
    auto stmt = prepare(kSelectLeadingSum + where_ + (descending ? kNewestFirst : kOldestFirst) +
                        " LIMIT ?)");
    if (!stmt) return std::unexpected(stmt.error());
    stmt->bind(next(), count);
    auto row = stmt->step();
    if (!row) return std::unexpected(row.error());
    return stmt->int64(0);
  }

  // Empty for an account that does not exist, which signs nothing.
  Result<std::string> accountType(int64_t accountId) {
    auto stmt = conn_.prepare(kSelectAccountType);
    if (!stmt) return std::unexpected(stmt.error());
    auto row = stmt->bindAll(accountId).step();
    if (!row) return std::unexpected(row.error());
    return *row ? stmt->text(0) : std::string();
  }

 private:
  // The statement with the filter's arguments bound from parameter 1.
  Result<db::Statement> prepare(const std::string& sql) {
    auto stmt = conn_.prepare(sql);
    if (stmt) filter_.bindTo(*stmt);
    return stmt;
  }
  // The first parameter after the filter's.
  int next() const { return filter_.argCount() + 1; }

  db::Connection& conn_;
  SqlParts filter_;
  std::string where_;
};

// The raw balance just before the first row of the page, in display order: after the
// earlier lines oldest first; after the page's newest line newest first.
Result<int64_t> balanceBeforePage(LedgerReader& reader, const LedgerQuery& query, int64_t rawSum) {
  int64_t skipped = query.page.offset();
  if (!query.descending)
    return skipped == 0 ? Result<int64_t>(0) : reader.leadingSum(false, skipped);
  if (skipped == 0) return rawSum;
  auto newer = reader.leadingSum(true, skipped);
  if (!newer) return newer;
  return rawSum - *newer;
}

}  // namespace

Result<LedgerPage> AccountStore::Ledger(const LedgerQuery& query) const {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  // One snapshot, so the count, the page and the sums agree with each other.
  auto snapshot = db::Transaction::begin(**conn, db::Transaction::Mode::kDeferred);
  if (!snapshot) return std::unexpected(snapshot.error());

  LedgerReader reader(**conn, query);
  auto summary = reader.summary();
  if (!summary) return std::unexpected(summary.error());
  auto rows = reader.rows(query.descending, query.page);
  if (!rows) return std::unexpected(rows.error());
  auto type = reader.accountType(query.accountId);
  if (!type) return std::unexpected(type.error());

  LedgerPage page{std::move(*rows), summary->count, signedBalance(*type, summary->rawSum)};
  if (page.rows.empty()) return page;
  auto running = balanceBeforePage(reader, query, summary->rawSum);
  if (!running) return std::unexpected(running.error());
  for (auto& row : page.rows) {
    int64_t raw = row.debit - row.credit;
    if (!query.descending) *running += raw;
    row.balance = signedBalance(*type, *running);
    if (query.descending) *running -= raw;
  }
  return page;
}

}  // namespace tallyfox::store
