// The /api/export endpoints: the year-end pack for the accountant.
#pragma once

#include "handler/company_service.h"
#include "handler/helpers.h"
#include "handler/year_end_pack.h"

namespace tallyfox::handler {

class ExportHandler {
 public:
  // `company` names the book and must outlive the handler.
  ExportHandler(YearEndSources sources, CompanyService& company)
      : sources_(std::move(sources)), company_(company) {}

  void YearEnd(const Request& req, Response& res) const;

 private:
  YearEndSources sources_;
  CompanyService& company_;
};

}  // namespace tallyfox::handler
