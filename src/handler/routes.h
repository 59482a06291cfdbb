// The /api route table: every endpoint and the handler operation that serves it.
#pragma once

#include <memory>

#include "router/route_table.h"

namespace tallyfox::handler {

class AccountHandler;
class CategorizeHandler;
class CompanyHandler;
class ExportHandler;
class ForecastHandler;
class ImportHandler;
class JournalHandler;
class ReconciliationHandler;
class ReportHandler;
class RuleHandler;

// The handler groups of one open book; each must be set.
struct HandlerGroups {
  std::shared_ptr<const AccountHandler> account;
  std::shared_ptr<const CompanyHandler> company;
  std::shared_ptr<const ReconciliationHandler> reconciliation;
  std::shared_ptr<const JournalHandler> journal;
  std::shared_ptr<const ReportHandler> reports;
  std::shared_ptr<const ForecastHandler> forecast;
  std::shared_ptr<const ImportHandler> imports;
  std::shared_ptr<const RuleHandler> rules;
  std::shared_ptr<const CategorizeHandler> categorize;
  std::shared_ptr<const ExportHandler> exports;
};

// The routes under /api (paths without that prefix). Each route holds its handler group,
// so the table keeps the groups alive.
router::RouteTable apiRoutes(const HandlerGroups& groups);

}  // namespace tallyfox::handler
