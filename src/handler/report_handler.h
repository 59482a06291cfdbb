// The /api/reports endpoints: profit and loss (also by month), balance sheet, trial balance and
// dashboard.
#pragma once

#include <memory>

#include "handler/helpers.h"
#include "store/report_store.h"

namespace tallyfox::handler {

class ReportHandler {
 public:
  explicit ReportHandler(std::shared_ptr<const store::ReportStore> reports)
      : reports_(std::move(reports)) {}

  void PnL(const Request& req, Response& res) const;
  void BalanceSheet(const Request& req, Response& res) const;
  void Dashboard(const Request& req, Response& res) const;
  void TrialBalance(const Request& req, Response& res) const;
  void PnLByMonth(const Request& req, Response& res) const;
  // The same reports as CSV downloads.
  void PnLCSV(const Request& req, Response& res) const;
  void BalanceSheetCSV(const Request& req, Response& res) const;
  void TrialBalanceCSV(const Request& req, Response& res) const;
  void PnLByMonthCSV(const Request& req, Response& res) const;
  // Streamed: the general ledger is read and sent in chunks.
  void GeneralLedgerCSV(const Request& req, Response& res) const;

 private:
  std::shared_ptr<const store::ReportStore> reports_;
};

}  // namespace tallyfox::handler
