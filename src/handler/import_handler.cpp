#include "handler/import_handler.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>

#include "csvparse/generic.h"
#include "csvparse/ofx.h"
#include "csvparse/statement.h"
#include "model/import.h"

namespace tallyfox::handler {
namespace {

using router::FormPart;

// Why the body is not a readable multipart form; empty when it is one. The server reads
// multipart bodies only under this content type and reports the ones it could not read.
std::string formProblem(const Request& req) {
  if (!req.formError.empty()) return req.formError;
  if (!req.header("Content-Type").starts_with("multipart/form-data"))
    return "request Content-Type isn't multipart/form-data";
  return "";
}

// The first text field `name`; empty when absent. File parts are not text fields.
std::string formValue(const Request& req, std::string_view name) {
  for (const auto& part : req.form)
    if (part.name == name && part.filename.empty()) return part.content;
  return "";
}

// The first file part `name`; null when absent.
const FormPart* formFile(const Request& req, std::string_view name) {
  for (const auto& part : req.form)
    if (part.name == name && !part.filename.empty()) return &part;
  return nullptr;
}

// Leading spaces, an optional sign and digits, up to the first other character; 0 when that
// yields no integer within 64 bits.
int64_t leadingInteger(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
  if (text.starts_with('+')) text.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() ? value : 0;
}

// The uploader's choices beside the file: the generic format's column names and date order,
// and the statement of a bank download.
Result<csvparse::StatementOptions> statementOptions(const Request& req) {
  auto dateOrder = csvparse::parseDateFormat(formValue(req, "date_format"));
  if (!dateOrder) return std::unexpected(dateOrder.error());
  return csvparse::StatementOptions{
      .mapping = {formValue(req, "date_col"), formValue(req, "desc_col"),
                  formValue(req, "amount_col"), formValue(req, "debit_col"),
                  formValue(req, "credit_col")},
      .dateOrder = *dateOrder,
      .statement = leadingInteger(formValue(req, "statement"))};
}

// Only a generic CSV has columns to map: not another format, nor a bank download.
bool headersReadable(const Request& req, const FormPart& file) {
  const std::string format = formValue(req, "format");
  return (format.empty() || format == "generic") && !csvparse::looksLikeOfx(file.content);
}

}  // namespace

void ImportHandler::Headers(const Request& req, Response& res) const {
  if (auto problem = formProblem(req); !problem.empty())
    return writeError(res, 400, "failed to parse form: " + problem);
  const FormPart* file = formFile(req, "file");
  if (file == nullptr) return writeError(res, 400, "file is required");
  if (!headersReadable(req, *file))
    return writeError(res, 400, "headers are only read for generic files");
  auto headers = csvparse::ReadHeaders(file->content);
  if (!headers) return writeError(res, 400, "parse error: " + headers.error().message);
  auto saved = imports_->FindSavedMapping(*headers);
  if (!saved) return writeError(res, 500, saved.error().message);
  auto mapping = csvparse::DetectMapping(*headers);
  const bool ambiguous = csvparse::GuessDateOrder(file->content, mapping.dateCol).ambiguous;
  model::ImportHeadersResponse answer{*headers, std::move(mapping), ambiguous, std::move(*saved)};
  writeJSON(res, 200, model::toJSON(answer));
}

void ImportHandler::Preview(const Request& req, Response& res) const {
  if (auto problem = formProblem(req); !problem.empty())
    return writeError(res, 400, "failed to parse form: " + problem);
  const std::string format = formValue(req, "format");
  const std::string accountText = formValue(req, "account_id");
  if (format.empty() || accountText.empty())
    return writeError(res, 400, "format and account_id are required");
  // The id only enters the hashes; the account is not looked up.
  const int64_t accountId = leadingInteger(accountText);
  const FormPart* file = formFile(req, "file");
  if (file == nullptr) return writeError(res, 400, "file is required");

  auto options = statementOptions(req);
  if (!options) return writeError(res, 400, options.error().message);
  auto statement = csvparse::parseStatement(format, file->content, *options);
  if (!statement) return writeError(res, 400, "unknown format: " + format);
  if (!*statement) return writeError(res, 400, "parse error: " + statement->error().message);
  auto& parsed = **statement;
  if (!csvparse::hasStatement(parsed, options->statement))
    return writeError(res, 400, fmt::format("statement {} not found", options->statement));
  const auto opening = csvparse::openingBalance(parsed.rows);
  auto rows = imports_->Preview(accountId, format, std::move(parsed.rows));
  if (!rows) return writeError(res, 500, rows.error().message);
  auto preview = std::make_shared<store::PreviewRows>(std::move(*rows));
  auto whole = std::make_shared<csvparse::ParsedStatement>(std::move(parsed));
  router::writeJSONPieces(res, 200, [preview, whole, opening](const router::JSONEmitter& emit) {
    model::encodePreview({.rowCount = preview->size(),
                          .rowAt = [&](size_t i) { return preview->take(i); },
                          .dateOrderAmbiguous = whole->dateOrderAmbiguous,
                          .currencyWarning = preview->currencyWarning(),
                          .openingBalance = opening,
                          .statements = whole->statements,
                          .statementBalance = whole->ledgerBalance},
                         emit);
  });
}

void ImportHandler::Commit(const Request& req, Response& res) const {
  auto request = model::parseImportCommitRequest(req.body);
  if (!request) return writeError(res, 400, "invalid JSON");
  auto stored = imports_->Commit(*request);
  if (!stored) return writeError(res, 400, stored.error().message);
  if (!*stored) return writeRefusal(res, stored->error());
  writeJSON(res, 201, model::toJSON(**stored));
}

void ImportHandler::List(const Request&, Response& res) const {
  auto imports = history_->List();
  if (!imports) return writeError(res, 500, imports.error().message);
  writeJSON(res, 200, model::toJSON(*imports));
}

void ImportHandler::Undo(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  auto undone = history_->Undo(*id);
  if (!undone) return writeError(res, 500, undone.error().message);
  if (!*undone) return writeError(res, 404, fmt::format("import {} not found", *id));
  const auto& deleted = **undone;
  if (!deleted) return writeRefusal(res, deleted.error());
  writeJSON(res, 200, nlohmann::ordered_json{{"status", "ok"}, {"entries_deleted", *deleted}});
}

}  // namespace tallyfox::handler
