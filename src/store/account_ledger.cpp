// AccountStore::Ledger: one page of an account's lines with running balances.
#include <string>

#include "store/account_store.h"
#include "store/balance.h"
#include "store/query.h"
#include "store/sql_parts.h"
#include "store/sum_overflow.h"
#include "util/money.h"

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

const char* ledgerOrder(bool descending) { return descending ? kNewestFirst : kOldestFirst; }

model::LedgerRow ledgerRowFromRow(const db::Statement& row) {
  return model::LedgerRow{row.int64(0), row.int64(1), row.text(2), row.text(3), row.text(4),
                          row.int64(5), row.int64(6), 0,           row.text(7)};
}

// The statements of one ledger request, sharing its filter and its connection. Each binds the
// filter's arguments first.
class LedgerReader {
 public:
  LedgerReader(db::Connection& conn, const LedgerQuery& query)
      : conn_(conn), filter_(ledgerFilter(query)), where_(kLedgerLines + filter_.where()) {}

  struct Summary {
    int64_t count = 0;
    int64_t rawSum = 0;
  };

  Result<Summary> summary() {
    auto read = [](const db::Statement& row) { return Summary{row.int64(0), row.int64(1)}; };
    return valueOr(selectOne(conn_, kSelectSummary + where_, read, filter_), Summary{});
  }

  Result<std::vector<model::LedgerRow>> rows(bool descending, const model::PageRequest& page) {
    return selectAll(conn_, kSelectRows + where_ + ledgerOrder(descending) + " LIMIT ? OFFSET ?",
                     ledgerRowFromRow, filter_, page.perPage, page.offset());
  }

  // The raw sum of the first `count` matching lines in the given order.
  Result<int64_t> leadingSum(bool descending, int64_t count) {
    return valueOr(
        selectOne(conn_, kSelectLeadingSum + where_ + ledgerOrder(descending) + " LIMIT ?)",
                  firstInt64, filter_, count),
        int64_t{0});
  }

  // Empty for an account that does not exist, which signs nothing.
  Result<std::string> accountType(int64_t accountId) {
    return valueOr(selectOne(conn_, kSelectAccountType, firstText, accountId), std::string());
  }

 private:
  db::Connection& conn_;
  SqlParts filter_;
  std::string where_;
};

// The raw balance just before the first row of the page, in display order: after the
// earlier lines oldest first; after the page's newest line newest first.
Result<int64_t> balanceBeforePage(LedgerReader& reader, const LedgerQuery& query, int64_t rawSum) {
  const int64_t skipped = query.page.offset();
  if (skipped == 0) return query.descending ? rawSum : 0;
  if (!query.descending) return reader.leadingSum(false, skipped);
  return andThen(reader.leadingSum(true, skipped),
                 [&](int64_t newer) -> Result<int64_t> { return rawSum - newer; });
}

Result<LedgerPage> readLedger(db::Connection& conn, const LedgerQuery& query) {
  LedgerReader reader(conn, query);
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
  auto outOfRange = [&] { return std::unexpected(accountTotalOutOfRange(conn, query.accountId)); };
  for (auto& row : page.rows) {
    const int64_t raw = row.debit - row.credit;
    // Oldest first a row's balance includes its line; newest first the next row's leaves it out.
    if (!query.descending && !util::addWithin64Bits(*running, raw)) return outOfRange();
    row.balance = signedBalance(*type, *running);
    if (query.descending && !util::addWithin64Bits(*running, -raw)) return outOfRange();
  }
  return page;
}

}  // namespace

Result<LedgerPage> AccountStore::Ledger(const LedgerQuery& query) const {
  // One snapshot, so the count, the page and the sums agree with each other.
  return withTransaction(
      *db_,
      [&](db::Connection& conn) { return explainingSumOverflow(conn, readLedger(conn, query)); },
      db::Transaction::Mode::kDeferred);
}

}  // namespace tallyfox::store
