#include "store/cash_accounts.h"

#include "store/query.h"
#include "store/report_sql.h"

namespace tallyfox::store {
Result<std::vector<model::CashAccount>> readCashAccounts(db::Connection& conn) {
  return selectAll(conn, report_sql::kCashAccounts, [](const db::Statement& row) {
    return model::CashAccount{row.int64(0), row.text(1), row.text(2), row.int64(3)};
  });
}

}  // namespace tallyfox::store
