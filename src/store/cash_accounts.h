// The accounts that hold the business's cash: where the forecast starts and what the dashboard
// lists.
#pragma once

#include <vector>

#include "db/database.h"
#include "model/report.h"
#include "util/result.h"

namespace tallyfox::store {

// The cash accounts ordered by code, each with its all-time balance: the non-placeholder asset
// accounts whose parent chain reaches the account coded "1000" while that one is an asset
// placeholder (inactive accounts included), and every asset account a statement was imported
// into. Buildings, receivables and undeposited funds are assets but not cash.
Result<std::vector<model::CashAccount>> readCashAccounts(db::Connection& conn);

}  // namespace tallyfox::store
