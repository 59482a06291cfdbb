/*
 * Turns out-of-range balance failures into messages that name an account. explainSumOverflow
 * queries again only when SQLite's error ends in "integer overflow", finding the account through
 * floating-point totals; explainDayTotalsOutOfRange finds day totals stored as non-integers. Each
 * falls back to the given error or a plain message when the query fails or finds no account.
 */
#include "store/sum_overflow.h"

#include <fmt/format.h>

#include "store/query.h"

namespace tallyfox::store {
namespace {

// The accounts whose sums leave 64 bits, lowest code first. TOTAL() adds in floating point, so
// it reaches the figure that SUM() refused; 2^63 is exact as a double.
constexpr const char* kAccountsBeyond64Bits = R"(
SELECT a.code, a.name FROM journal_lines l JOIN accounts a ON a.id = l.account_id
GROUP BY a.id
HAVING max(abs(TOTAL(l.debit)), abs(TOTAL(l.credit)), abs(TOTAL(l.debit) - TOTAL(l.credit)))
       >= 9223372036854775808.0
ORDER BY a.code LIMIT 1)";

// An overflowed day total is kept as floating point, so any non-integer debit or credit marks its
// account.
constexpr const char* kAccountsWithFloatingTotals = R"(
SELECT a.code, a.name FROM account_day_totals t JOIN accounts a ON a.id = t.account_id
WHERE typeof(t.debit) <> 'integer' OR typeof(t.credit) <> 'integer'
ORDER BY a.code LIMIT 1)";

constexpr const char* kAccountCodeAndName = "SELECT code, name FROM accounts WHERE id = ?";

std::pair<std::string, std::string> codeAndName(const db::Statement& row) {
  return {row.text(0), row.text(1)};
}

}  // namespace

Error accountTotalOutOfRange(std::string_view code, std::string_view name) {
  return Error{fmt::format("total of account {} {} is out of range", code, name)};
}

Error accountTotalOutOfRange(db::Connection& conn, int64_t accountId) {
  auto account = selectOne(conn, kAccountCodeAndName, codeAndName, accountId);
  // A failed read and a missing account both fall back to naming the id.
  if (!account || !*account)
    return Error{fmt::format("total of account {} is out of range", accountId)};
  return accountTotalOutOfRange((*account)->first, (*account)->second);
}

Error explainSumOverflow(db::Connection& conn, Error error) {
  if (!error.message.ends_with("integer overflow")) return error;
  auto account = selectOne(conn, kAccountsBeyond64Bits, codeAndName);
  // With no account found, SQLite's own error is returned as it came.
  if (!account || !*account) return error;
  return accountTotalOutOfRange((*account)->first, (*account)->second);
}

Error explainDayTotalsOutOfRange(db::Connection& conn) {
  auto account = selectOne(conn, kAccountsWithFloatingTotals, codeAndName);
  if (!account || !*account) return Error{"an account total is out of range"};
  return accountTotalOutOfRange((*account)->first, (*account)->second);
}

}  // namespace tallyfox::store
