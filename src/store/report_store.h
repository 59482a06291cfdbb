// The financial statements and the dashboard, computed on request from the journal lines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/database.h"
#include "model/report.h"
#include "store/general_ledger.h"
#include "util/result.h"

namespace tallyfox::store {

// The most months a profit and loss by month spans.
inline constexpr size_t kMaxReportMonths = 120;

// The calendar months (YYYY-MM) that the days `from` to `to` (YYYY-MM-DD, valid) touch, oldest
// first; empty when `from` is after `to`. Stops counting past `limit` months.
std::vector<std::string> monthsTouched(const std::string& from, const std::string& to,
                                       size_t limit);

// Read-only reports over one book. Thread-safe; borrows the book handle.
class ReportStore {
 public:
  explicit ReportStore(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

  // The profit and loss of the entries dated `from` to `to` (text comparison, both ends
  // included): non-placeholder accounts with a non-zero result, by code, in their sections.
  Result<model::PnLReport> PnL(const std::string& from, const std::string& to) const;

  // Asset, liability and equity balances of the entries dated on or before `asOf`, with the
  // result of every earlier profit-and-loss line carried into equity's total; that net income
  // is also given in two parts, the lines dated before 1 January of `asOf`'s year (retained
  // earnings) and the rest (the current year's), which always add up to it.
  Result<model::BalanceSheetReport> BalanceSheet(const std::string& asOf) const;

  // Every account (placeholders and inactive ones too) with a non-zero balance on the entries
  // dated on or before `asOf`, by code, its net balance in the debit or the credit column.
  Result<model::TrialBalanceReport> TrialBalance(const std::string& asOf) const;

  // The profit and loss of `from` to `to` (valid YYYY-MM-DD, at most kMaxReportMonths months)
  // with a column per calendar month: the accounts with a non-zero amount in some month, in the
  // five sections, from one grouped query. Each row's months add up to its total, which is its
  // amount in PnL over the same range.
  Result<model::PnLByMonthReport> PnLByMonth(const std::string& from, const std::string& to) const;

  // A reader of every line dated `from` to `to`, chunk by chunk; it shares the book handle.
  GeneralLedgerReader GeneralLedger(const std::string& from, const std::string& to,
                                    int64_t chunkLines = kGeneralLedgerChunk) const {
    return GeneralLedgerReader(db_, from, to, chunkLines);
  }

  // The home screen's figures for the twelve months ending today (util::today()).
  Result<model::DashboardData> Dashboard() const;

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace tallyfox::store
