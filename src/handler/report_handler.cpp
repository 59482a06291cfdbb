#include "handler/report_handler.h"

#include <nlohmann/json.hpp>

namespace tallyfox::handler {

void ReportHandler::PnL(const Request& req, Response& res) const {
  std::string from = req.queryValue("from");
  std::string to = req.queryValue("to");
  if (from.empty() || to.empty())
    return writeError(res, 400, "from and to query parameters are required");
  auto report = reports_->PnL(from, to);
  if (!report) return writeError(res, 500, report.error().message);
  writeJSON(res, 200, model::toJSON(*report));
}

void ReportHandler::BalanceSheet(const Request& req, Response& res) const {
  std::string asOf = req.queryValue("as_of");
  if (asOf.empty()) return writeError(res, 400, "as_of query parameter is required");
  auto report = reports_->BalanceSheet(asOf);
  if (!report) return writeError(res, 500, report.error().message);
  writeJSON(res, 200, model::toJSON(*report));
}

void ReportHandler::Dashboard(const Request&, Response& res) const {
  auto data = reports_->Dashboard();
  if (!data) return writeError(res, 500, data.error().message);
  writeJSON(res, 200, model::toJSON(*data));
}

}  // namespace tallyfox::handler
