// AccountStore::Ledger: one page of an account's lines with running balances. Without a memo or
// amount filter the page is found from the account's day totals, so any page costs about the
// same; with one, the account's lines are read (never the whole book's).
#include <algorithm>
#include <string>
#include <vector>

#include "store/account_store.h"
#include "store/balance.h"
#include "store/ledger_days.h"
#include "store/query.h"
#include "store/sql_parts.h"
#include "store/sum_overflow.h"
#include "util/money.h"

namespace tallyfox::store {
namespace {

// The account's lines lead (CROSS JOIN): a filter's pass stays within one account.
constexpr const char* kLedgerLines =
    " FROM journal_lines jl CROSS JOIN journal_entries je ON je.id = jl.entry_id";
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

// The account's days with lines, oldest first, each with whether its totals are still integers
// (a total beyond 64 bits is kept as a floating-point value). Binds the account and then the
// date filter.
constexpr const char* kSelectDays =
    "SELECT day, debit, credit, lines, typeof(debit) = 'integer' AND typeof(credit) = 'integer'"
    " FROM account_day_totals t WHERE t.account_id = ? AND t.lines > 0";
constexpr const char* kDaysOrder = " ORDER BY t.day";
// Two ways to read the account's lines from one day on, both in the ledger's order. Each binds
// the account, the first day, the date filter and the LIMIT.
struct LineRead {
  const char* lines;  // FROM and WHERE
  const char* from;   // the date filter's fragments
  const char* to;
  const char* startOldestFirst;  // the first day's fragment and the order, by direction
  const char* startNewestFirst;
  const char* oldestFirst;
  const char* newestFirst;
};

// By the days of the account's totals, so that days without its lines are never visited: each
// entry of those days (date index, in id order) and its lines (entry index, in id order) come in
// the ledger's order, so nothing is sorted and the read stops at the page's end. Its cost is
// the book's lines on the page's days.
constexpr LineRead kByDays{
    " FROM account_day_totals t CROSS JOIN journal_entries je ON je.date = t.day"
    " CROSS JOIN journal_lines jl ON jl.entry_id = je.id"
    " WHERE t.account_id = ? AND t.lines > 0 AND jl.account_id = t.account_id",
    "t.day >= ?",
    "t.day <= ?",
    " AND t.day >= ?",
    " AND t.day <= ?",
    " ORDER BY t.day ASC, je.id ASC, jl.id ASC LIMIT ?",
    " ORDER BY t.day DESC, je.id DESC, jl.id DESC LIMIT ?"};

// By the account's own lines (account index), sorted: its cost is the account's lines, which
// beats the days' when the page holds a good share of them (a whole register).
constexpr LineRead kByAccount{
    " FROM journal_lines jl CROSS JOIN journal_entries je ON je.id = jl.entry_id"
    " WHERE jl.account_id = ?",
    "je.date >= ?",
    "je.date <= ?",
    " AND je.date >= ?",
    " AND je.date <= ?",
    " ORDER BY je.date ASC, je.id ASC, jl.id ASC LIMIT ?",
    " ORDER BY je.date DESC, je.id DESC, jl.id DESC LIMIT ?"};

// The account's own lines are read when the page (with the lines of its first day it skips)
// holds at least this share of them: 1 in kAccountReadShare.
constexpr int64_t kAccountReadShare = 4;

// The date filter, in the fragments of `read`.
SqlParts dateFilter(const LedgerQuery& query, const LineRead& read) {
  SqlParts filter;
  if (!query.from.empty()) filter.add(read.from, {query.from});
  if (!query.to.empty()) filter.add(read.to, {query.to});
  return filter;
}

// " AND a AND b" for the fragments of `parts`, or empty text.
std::string andAll(const SqlParts& parts) {
  return parts.empty() ? std::string() : " AND " + parts.joined(" AND ");
}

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

// Gives each row its signed running balance, `running` being the raw balance just before the
// page's first row in display order.
Status applyRunningBalances(db::Connection& conn, const LedgerQuery& query, const std::string& type,
                            int64_t running, std::vector<model::LedgerRow>& rows) {
  auto outOfRange = [&] { return std::unexpected(accountTotalOutOfRange(conn, query.accountId)); };
  for (auto& row : rows) {
    const int64_t raw = row.debit - row.credit;
    // Oldest first a row's balance includes its line; newest first the next row's leaves it out.
    if (!query.descending && !util::addWithin64Bits(running, raw)) return outOfRange();
    row.balance = signedBalance(type, running);
    if (query.descending && !util::addWithin64Bits(running, -raw)) return outOfRange();
  }
  return {};
}

// A ledger with a memo or amount filter: counted, summed and paged over the account's lines.
Result<LedgerPage> readFilteredLedger(db::Connection& conn, const LedgerQuery& query,
                                      const std::string& type) {
  LedgerReader reader(conn, query);
  auto summary = reader.summary();
  if (!summary) return std::unexpected(summary.error());
  auto rows = reader.rows(query.descending, query.page);
  if (!rows) return std::unexpected(rows.error());

  LedgerPage page{std::move(*rows), summary->count, signedBalance(type, summary->rawSum)};
  if (page.rows.empty()) return page;
  auto running = balanceBeforePage(reader, query, summary->rawSum);
  if (!running) return std::unexpected(running.error());
  if (auto set = applyRunningBalances(conn, query, type, *running, page.rows); !set)
    return std::unexpected(set.error());
  return page;
}

// The account's days within the date filter, with their line count and raw sum.
struct AccountDays {
  std::vector<LedgerDay> days;
  int64_t lines = 0;
  int64_t raw = 0;
};

Result<AccountDays> readAccountDays(db::Connection& conn, const LedgerQuery& query) {
  AccountDays account;
  bool integers = true;
  bool inRange = true;
  const SqlParts dates = dateFilter(query, kByDays);
  auto read = selectEach(
      conn, kSelectDays + andAll(dates) + kDaysOrder,
      [&](const db::Statement& row) {
        integers = integers && row.int64(4) != 0;
        LedgerDay day{row.text(0), 0, row.int64(3)};
        inRange = inRange && !__builtin_sub_overflow(row.int64(1), row.int64(2), &day.raw) &&
                  util::addWithin64Bits(account.raw, day.raw);
        account.lines += day.lines;
        account.days.push_back(std::move(day));
      },
      query.accountId, dates);
  if (!read) return std::unexpected(read.error());
  if (!integers) return std::unexpected(explainDayTotalsOutOfRange(conn));
  if (!inRange) return std::unexpected(accountTotalOutOfRange(conn, query.accountId));
  return account;
}

// The page's rows from its first day on, and the raw sum of the lines of that day it skips.
struct DayRows {
  std::vector<model::LedgerRow> rows;
  int64_t skippedRaw = 0;
};

Result<DayRows> readRowsFrom(db::Connection& conn, const LedgerQuery& query, const PageStart& start,
                             int64_t pageRows, int64_t accountLines) {
  const int64_t limit = start.skipInDay + pageRows;
  const LineRead& by = limit >= accountLines / kAccountReadShare ? kByAccount : kByDays;
  const SqlParts dates = dateFilter(query, by);
  const std::string sql = std::string(kSelectRows) + by.lines +
                          (query.descending ? by.startNewestFirst : by.startOldestFirst) +
                          andAll(dates) + (query.descending ? by.newestFirst : by.oldestFirst);
  DayRows out;
  int64_t toSkip = start.skipInDay;
  bool inRange = true;
  auto read = selectEach(
      conn, sql,
      [&](const db::Statement& row) {
        if (toSkip == 0) {
          out.rows.push_back(ledgerRowFromRow(row));
          return;
        }
        --toSkip;
        inRange = inRange && util::addWithin64Bits(out.skippedRaw, row.int64(5) - row.int64(6));
      },
      query.accountId, start.day, dates, limit);
  if (!read) return std::unexpected(read.error());
  if (!inRange) return std::unexpected(accountTotalOutOfRange(conn, query.accountId));
  return out;
}

// A ledger without memo or amount filter: the count, the sum and the page's first day come from
// the account's day totals; only the page's own day onward is read line by line.
Result<LedgerPage> readLedgerByDays(db::Connection& conn, const LedgerQuery& query,
                                    const std::string& type) {
  auto account = readAccountDays(conn, query);
  if (!account) return std::unexpected(account.error());
  LedgerPage page{{}, account->lines, signedBalance(type, account->raw)};
  const int64_t skipped = query.page.offset();
  auto start = locatePage(account->days, skipped, query.descending);
  if (!start) return page;
  auto outOfRange = [&] { return std::unexpected(accountTotalOutOfRange(conn, query.accountId)); };
  if (!start->rawInRange) return outOfRange();
  auto read = readRowsFrom(conn, query, *start, std::min(query.page.perPage, page.total - skipped),
                           page.total);
  if (!read) return std::unexpected(read.error());
  // Oldest first the lines before the page are the earlier days and the skipped ones of its day;
  // newest first they are everything but the later days and the skipped (newer) ones.
  int64_t running = start->rawBefore;
  if (query.descending && __builtin_sub_overflow(account->raw, start->rawBefore, &running))
    return outOfRange();
  if (!util::addWithin64Bits(running, query.descending ? -read->skippedRaw : read->skippedRaw))
    return outOfRange();
  page.rows = std::move(read->rows);
  if (auto set = applyRunningBalances(conn, query, type, running, page.rows); !set)
    return std::unexpected(set.error());
  return page;
}

Result<LedgerPage> readLedger(db::Connection& conn, const LedgerQuery& query) {
  // Empty for an account that does not exist, which signs nothing.
  auto type =
      valueOr(selectOne(conn, kSelectAccountType, firstText, query.accountId), std::string());
  if (!type) return std::unexpected(type.error());
  if (query.memo.empty() && query.amount == 0) return readLedgerByDays(conn, query, *type);
  return readFilteredLedger(conn, query, *type);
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
