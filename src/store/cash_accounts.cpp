/*
 * Reads the cash accounts in one statement, turning the four selected columns of each row into a
 * model::CashAccount in column order.
 */
#include "store/cash_accounts.h"

#include "store/query.h"
#include "store/report_sql.h"
#include "store/sum_overflow.h"

namespace tallyfox::store {
Result<std::vector<model::CashAccount>> readCashAccounts(db::Connection& conn) {
  auto read = [](const db::Statement& row) {
    return model::CashAccount{row.int64(0), row.text(1), row.text(2), row.int64(3)};
  };
  return selectAll(conn, report_sql::kCashAccounts, refusingDayTotalsBeyond64Bits(conn, 4, read));
}

}  // namespace tallyfox::store
