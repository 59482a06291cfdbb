// The /api/reports endpoints: profit and loss, balance sheet and dashboard.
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

 private:
  std::shared_ptr<const store::ReportStore> reports_;
};

}  // namespace tallyfox::handler
