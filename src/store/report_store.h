// The financial statements and the dashboard, computed on request from the journal lines.
#pragma once

#include <memory>
#include <string>

#include "db/database.h"
#include "model/report.h"
#include "util/result.h"

namespace tallyfox::store {

// Read-only reports over one book. Thread-safe; borrows the book handle.
class ReportStore {
 public:
  explicit ReportStore(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

  // The profit and loss of the entries dated `from` to `to` (text comparison, both ends
  // included): non-placeholder accounts with a non-zero result, by code, in their sections.
  Result<model::PnLReport> PnL(const std::string& from, const std::string& to) const;

  // Asset, liability and equity balances of the entries dated on or before `asOf`, with the
  // result of every earlier profit-and-loss line carried into equity's total.
  Result<model::BalanceSheetReport> BalanceSheet(const std::string& asOf) const;

  // The home screen's figures for the twelve months ending today (util::today()).
  Result<model::DashboardData> Dashboard() const;

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace tallyfox::store
