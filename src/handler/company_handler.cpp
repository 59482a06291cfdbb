/*
 * Serves the company and settings endpoints. Each handler turns a request into calls on the
 * CompanyService and writes the result as JSON; the backup download writes its failures as plain
 * text instead. Request bodies go through parseObject and FieldReader: a wrong member type is
 * recorded rather than returned, so each handler reads all its members first and then checks
 * fields.ok() once. The business name and the client settings live in the open book's
 * SettingsStore, which is fetched anew for every request, and a null store answers 500. Backup
 * copies the book before any bytes go out, so a failed copy can still answer 500.
 */
#include "handler/company_handler.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <string_view>

#include "handler/download.h"
#include "model/json_list.h"
#include "model/json_reader.h"
#include "util/base64.h"
#include "util/quote.h"
#include "util/time.h"

namespace tallyfox::handler {
namespace {

// The backup download answers its failures as plain text, not as a JSON error body.
void writePlainError(Response& res, int status, const std::string& message) {
  res.status = status;
  res.setHeader("Content-Type", "text/plain; charset=utf-8");
  // nosniff stops browsers from reading this text body as some other content type.
  res.setHeader("X-Content-Type-Options", "nosniff");
  res.body = message + "\n";
}

// A path member of a request: "<key>_b64", the exact bytes of a path that is not UTF-8, in place
// of the text "<key>" when given. Empty when neither is; nullopt on a wrong member type, which
// the caller finds through `fields.ok()`.
Result<std::string> pathMember(model::FieldReader& fields, const std::string& key) {
  // When both members are given, "<key>_b64" wins and the text member is not read.
  if (auto encoded = fields.text(key + "_b64")) {
    auto bytes = util::fromBase64(*encoded);
    // A bad encoding becomes an error Result; Open answers it with 400 and this message.
    if (!bytes) return fail(fmt::format("{}_b64 is not base64", key));
    return *bytes;
  }
  // A missing text member gives "" rather than nullopt, so Open's empty-path check covers both a
  // missing path and an empty one.
  return fields.text(key).value_or("");
}

// The settings the client may read and write, each with the values it may take.
struct ClientSetting {
  std::string_view key;
  // Each setting has room for two values, and these are compared as exact strings, so "" is as
  // valid a value as "1".
  std::array<std::string_view, 2> values;
};
constexpr std::array kClientSettings = {
    ClientSetting{"getting_started_dismissed", {"", "1"}},
};

const ClientSetting* clientSetting(std::string_view key) {
  // Linear search by the key projection, with an exact, case-sensitive match.
  auto found = std::ranges::find(kClientSettings, key, &ClientSetting::key);
  return found == kClientSettings.end() ? nullptr : &*found;
}

void writeSetting(Response& res, std::string_view key, const std::string& value) {
  writeJSON(res, 200, nlohmann::ordered_json{{"key", key}, {"value", value}});
}

}  // namespace

model::CompanyInfo CompanyHandler::infoWithBusinessName() const {
  auto info = svc_.CompanyInfo();
  if (auto settings = svc_.SettingsStore()) {
    // A failed read also leaves the name empty through value_or, so GET never fails on the
    // settings.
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
  // A non-string business_name fails here with 400. A null or absent one gives nullopt and passes.
  if (!fields.ok()) return writeError(res, 400, "invalid JSON");

  auto settings = svc_.SettingsStore();
  if (!settings) return writeError(res, 500, "no database open");
  // Only a present name is stored, so "{}" keeps the old name and "" clears it.
  if (businessName) {
    if (auto stored = settings->Set(store::kBusinessNameKey, *businessName); !stored)
      return writeError(res, 500, stored.error().message);
  }
  // The answer is read back from the store rather than echoing the request.
  writeJSON(res, 200, model::toJSON(infoWithBusinessName()));
}

void CompanyHandler::Open(const Request& req, Response& res) const {
  auto body = model::parseObject(req.body);
  if (!body) return writeError(res, 400, "invalid JSON");
  model::FieldReader fields(*body);
  auto path = pathMember(fields, "path");
  auto copyFrom = pathMember(fields, "copy_accounts_from");
  // Member type errors are checked first, then base64 errors, then an empty path.
  if (!fields.ok()) return writeError(res, 400, "invalid JSON");
  if (!path) return writeError(res, 400, path.error().message);
  if (!copyFrom) return writeError(res, 400, copyFrom.error().message);
  if (path->empty()) return writeError(res, 400, "path is required");
  // The check runs before Open, so a refused path creates nothing and the current book stays open.
  // Refusals answer 400, while failures inside Open answer 500.
  if (auto openable = svc_.CheckOpenable(*path, *copyFrom); !openable)
    return writeError(res, 400, openable.error().message);

  if (auto opened = svc_.Open(*path, *copyFrom); !opened)
    return writeError(res, 500, opened.error().message);
  // The client reads the company again for the business name.
  writeJSON(res, 200, model::toJSON(svc_.CompanyInfo()));
}

void CompanyHandler::Recent(const Request&, Response& res) const {
  auto books = svc_.RecentBooks();
  // An unreadable recent list is answered with 200 and a JSON null, not with an error.
  if (!books) return writeJSON(res, 200, nullptr);
  writeJSON(res, 200, model::listOf(*books));
}

void CompanyHandler::ListBooks(const Request& req, Response& res) const {
  // An empty or missing dir is passed on as ""; the service reads that as the open book's folder.
  auto books = svc_.ListBooks(req.queryValue("dir"));
  if (!books) return writeError(res, 500, books.error().message);
  writeJSON(res, 200, model::listOf(*books));
}

void CompanyHandler::Browse(const Request& req, Response& res) const {
  auto folder = svc_.Browse(req.queryValue("dir"));
  if (!folder) return writeError(res, 500, folder.error().message);
  writeJSON(res, 200, model::toJSON(*folder));
}

void CompanyHandler::Backup(const Request&, Response& res) const {
  std::string bookName = svc_.CompanyInfo().name;
  if (bookName.empty()) bookName = kUnnamedBook;
  // For a book named "acme", this gives "acme-" followed by the date from util::today and ".zip".
  std::string download = fmt::format("{}-{}.zip", bookName, util::today());
  res.setHeader("Content-Disposition", "attachment; filename=" + util::quote(download));

  // The copy is made before the answer starts, so its failures still get a clean 500.
  auto backup = svc_.prepareBackup(bookName);
  if (!backup) return writePlainError(res, 500, backup.error().message);
  res.setHeader("Content-Type", "application/zip");
  // The status is out already: a failure can only cut the download short.
  res.stream = [backup = *backup](const router::ByteSink& sink) {
    return backup->writeTo(sink).has_value();
  };
}

void CompanyHandler::GetSetting(const Request& req, Response& res) const {
  // Any key outside kClientSettings gets 404 before the store is touched, even one the book really
  // holds.
  const ClientSetting* setting = clientSetting(req.param("key"));
  if (setting == nullptr) return writeError(res, 404, "unknown setting");
  auto settings = svc_.SettingsStore();
  if (!settings) return writeError(res, 500, "no database open");
  auto value = settings->Get(std::string(setting->key));
  // Only a failed read lands here; a key never set reads as "".
  if (!value) return writeError(res, 500, value.error().message);
  writeSetting(res, setting->key, *value);
}

void CompanyHandler::PutSetting(const Request& req, Response& res) const {
  const ClientSetting* setting = clientSetting(req.param("key"));
  if (setting == nullptr) return writeError(res, 404, "unknown setting");
  auto body = model::parseObject(req.body);
  if (!body) return writeError(res, 400, "invalid JSON");
  model::FieldReader fields(*body);
  auto value = fields.text("value");
  // A missing value and a non-string value both answer "invalid JSON".
  if (!fields.ok() || !value) return writeError(res, 400, "invalid JSON");
  // For example, "yes" is not among {"", "1"}, so it answers 400 "invalid value for
  // getting_started_dismissed".
  if (std::ranges::find(setting->values, std::string_view(*value)) == setting->values.end())
    return writeError(res, 400, fmt::format("invalid value for {}", setting->key));
  auto settings = svc_.SettingsStore();
  if (!settings) return writeError(res, 500, "no database open");
  if (auto stored = settings->Set(std::string(setting->key), *value); !stored)
    return writeError(res, 500, stored.error().message);
  // The answer echoes the value just validated and stored.
  writeSetting(res, setting->key, *value);
}

}  // namespace tallyfox::handler
