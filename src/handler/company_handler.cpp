#include "handler/company_handler.h"

#include <nlohmann/json.hpp>

#include "model/json_reader.h"

namespace tallyfox::handler {

model::CompanyInfo CompanyHandler::infoWithBusinessName() const {
  auto info = svc_.CompanyInfo();
  if (auto settings = svc_.SettingsStore()) {
    info.businessName = settings->Get(store::kBusinessNameKey).value_or("");
  }
  return info;
}

void CompanyHandler::Get(const Request&, Response& res) const {
  writeJSON(res, 200, model::toJSON(infoWithBusinessName()));
}

void CompanyHandler::Update(const Request& req, Response& res) const {
  auto body = model::parseObject(req.body);
  if (!body) return writeError(res, 400, "invalid JSON");
  model::FieldReader fields(*body);
  auto businessName = fields.text("business_name");
  if (!fields.ok()) return writeError(res, 400, "invalid JSON");

  auto settings = svc_.SettingsStore();
  if (!settings) return writeError(res, 500, "no database open");
  if (businessName) {
    if (auto stored = settings->Set(store::kBusinessNameKey, *businessName); !stored)
      return writeError(res, 500, stored.error().message);
  }
  writeJSON(res, 200, model::toJSON(infoWithBusinessName()));
}

void CompanyHandler::Open(const Request& req, Response& res) const {
  auto body = model::parseObject(req.body);
  if (!body) return writeError(res, 400, "invalid JSON");
  model::FieldReader fields(*body);
  auto path = fields.text("path").value_or("");
  auto copyFrom = fields.text("copy_accounts_from").value_or("");
  if (!fields.ok()) return writeError(res, 400, "invalid JSON");
  if (path.empty()) return writeError(res, 400, "path is required");

  if (auto opened = svc_.Open(path, copyFrom); !opened)
    return writeError(res, 500, opened.error().message);
  // The client reads the company again for the business name.
  writeJSON(res, 200, model::toJSON(svc_.CompanyInfo()));
}

void CompanyHandler::Recent(const Request&, Response& res) const {
  auto books = svc_.RecentBooks();
  if (!books) return writeJSON(res, 200, nullptr);
  auto list = nlohmann::ordered_json::array();
  for (const auto& book : *books) list.push_back(model::toJSON(book));
  writeJSON(res, 200, list);
}

}  // namespace tallyfox::handler
