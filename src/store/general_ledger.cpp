#include "store/general_ledger.h"

#include <string_view>

#include "store/balance.h"
#include "store/query.h"
#include "store/sum_overflow.h"
#include "util/money.h"

namespace tallyfox::store {
namespace {

// Accounts with lines from the first day to the last, by code: each with its raw balance
// before the first day, its lines in the range and all its lines, read from the day totals.
// Binds from, from, to.
constexpr const char* kSelectAccounts = R"sql(
SELECT a.id, a.code, a.name, a.account_type,
       COALESCE(SUM(CASE WHEN t.day < ? THEN t.debit - t.credit END), 0),
       COALESCE(SUM(CASE WHEN t.day >= ? AND t.day <= ? THEN t.lines END), 0) AS in_range,
       SUM(t.lines),
       MAX(typeof(t.debit) <> 'integer' OR typeof(t.credit) <> 'integer')
FROM accounts a
CROSS JOIN account_day_totals t ON t.account_id = a.id
GROUP BY a.id
HAVING in_range > 0
ORDER BY a.code)sql";

constexpr const char* kSelectLines =
    "SELECT jl.id, je.id, je.date, je.memo, jl.memo, jl.debit, jl.credit, jl.recon_status";
// Two ways to the account's lines after the last one read, in ledger order. By date, the
// entries of the days from the last one on lead and nothing is sorted, but other accounts'
// lines of those days are passed over; by account, only its lines are read, all of them each
// time, and sorted.
constexpr const char* kByDate =
    " FROM journal_entries je CROSS JOIN journal_lines jl ON jl.entry_id = je.id";
constexpr const char* kByAccount =
    " FROM journal_lines jl CROSS JOIN journal_entries je ON je.id = jl.entry_id";
// Binds the account, the first day (the last one read, or from), to, and the last line's
// date, date, entry, entry, line, then the LIMIT.
constexpr const char* kAfterLastLine =
    " WHERE jl.account_id = ? AND je.date >= ? AND je.date <= ?"
    " AND (je.date > ? OR (je.date = ? AND (je.id > ? OR (je.id = ? AND jl.id > ?))))"
    " ORDER BY je.date, je.id, jl.id LIMIT ?";

model::LedgerRow rowFrom(const db::Statement& row) {
  return model::LedgerRow{row.int64(0), row.int64(1), row.text(2), row.text(3), row.text(4),
                          row.int64(5), row.int64(6), 0,           row.text(7)};
}

}  // namespace

GeneralLedgerReader::GeneralLedgerReader(std::shared_ptr<db::Database> db, std::string from,
                                         std::string to, int64_t chunkLines)
    : db_(std::move(db)),
      from_(std::move(from)),
      to_(std::move(to)),
      chunkLines_(chunkLines > 0 ? chunkLines : 1) {}

Status GeneralLedgerReader::readAccounts(db::Connection& conn) {
  auto read = [](const db::Statement& row) {
    return Account{row.int64(0), row.text(1), row.text(2), row.text(3), row.int64(4), row.int64(5)};
  };
  auto accounts = explainingSumOverflow(
      conn, selectAll(conn, kSelectAccounts, refusingDayTotalsBeyond64Bits(conn, 7, read), from_,
                      from_, to_));
  if (!accounts) return std::unexpected(accounts.error());
  accounts_ = std::move(*accounts);
  for (const auto& account : accounts_) linesInRange_ += account.lines;
  return {};
}

Result<std::vector<model::LedgerRow>> GeneralLedgerReader::readChunk(db::Connection& conn,
                                                                     const Account& account) {
  // Read by account while reading all its lines (any date) for every chunk costs less than
  // passing over every line of the range once.
  const int64_t chunks = (account.lines + chunkLines_ - 1) / chunkLines_;
  const bool byAccount = account.allLines <= linesInRange_ / chunks;
  const std::string& firstDay = lastDate_.empty() ? from_ : lastDate_;
  return selectAll(conn,
                   std::string(kSelectLines) + (byAccount ? kByAccount : kByDate) + kAfterLastLine,
                   rowFrom, account.id, firstDay, to_, lastDate_, lastDate_, lastEntry_, lastEntry_,
                   lastLine_, chunkLines_);
}

Result<LedgerChunk> GeneralLedgerReader::next() {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  if (!started_) {
    started_ = true;
    if (auto read = readAccounts(**conn); !read) return std::unexpected(read.error());
  }
  while (current_ < accounts_.size()) {
    Account& account = accounts_[current_];
    auto rows = readChunk(**conn, account);
    if (!rows) return std::unexpected(rows.error());
    if (rows->empty()) {
      ++current_;
      lastDate_.clear();
      lastEntry_ = lastLine_ = 0;
      continue;
    }
    for (auto& row : *rows) {
      if (!util::addWithin64Bits(account.raw, row.debit - row.credit))
        return std::unexpected(accountTotalOutOfRange(account.code, account.name));
      row.balance = signedBalance(account.type, account.raw);
    }
    const auto& last = rows->back();
    lastDate_ = last.date;
    lastEntry_ = last.entryId;
    lastLine_ = last.lineId;
    return LedgerChunk{account.id, account.code, account.name, std::move(*rows)};
  }
  return LedgerChunk{};
}

}  // namespace tallyfox::store
