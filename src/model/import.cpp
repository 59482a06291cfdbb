/*
 * Builds the JSON of import records and reads stored column mappings and the commit request body.
 * A preview answer is streamed through an emit callback a piece at a time, so the whole row list
 * is never held as one JSON value; each row is still built as a JSON value and appended as text.
 * Currency and amount checks give the warning texts used with preview rows. Optional row members
 * whose value is zero, empty or false are left out of the JSON.
 */
#include "model/import.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "model/json_list.h"
#include "model/json_reader.h"
#include "util/json_writer.h"
#include "util/unicode.h"

namespace tallyfox::model {

using nlohmann::ordered_json;

ordered_json toJSON(const csvparse::ColumnMapping& mapping) {
  return {{"date_col", mapping.dateCol},
          {"desc_col", mapping.descriptionCol},
          {"amount_col", mapping.amountCol},
          {"debit_col", mapping.debitCol},
          {"credit_col", mapping.creditCol}};
}

ordered_json toJSON(const SavedMapping& saved) {
  ordered_json out{{"account_id", saved.accountId}};
  // update adds the mapping's five column keys after account_id, and date_format is set last, so
  // it closes the object.
  out.update(toJSON(saved.mapping));
  out["date_format"] = saved.dateFormat;
  return out;
}

std::optional<SavedMapping> parseSavedMapping(std::string_view stored) {
  auto object = parseObject(stored);
  // Stored text that does not parse or is not an object reads as no saved mapping instead of an
  // error.
  if (!object || !object->is_object()) return std::nullopt;
  FieldReader fields(*object);
  SavedMapping saved{
      .accountId = fields.integer("account_id").value_or(0),
      .mapping = {fields.text("date_col").value_or(""), fields.text("desc_col").value_or(""),
                  fields.text("amount_col").value_or(""), fields.text("debit_col").value_or(""),
                  fields.text("credit_col").value_or("")},
      .dateFormat = fields.text("date_format").value_or("")};
  if (!fields.ok()) return std::nullopt;
  return saved;
}

ordered_json toJSON(const ImportHeadersResponse& response) {
  return {{"headers", response.headers},
          {"mapping", toJSON(response.mapping)},
          {"date_order_ambiguous", response.dateOrderAmbiguous},
          {"saved_mapping",
           response.savedMapping ? toJSON(*response.savedMapping) : ordered_json(nullptr)}};
}

bool isBookCurrency(std::string_view currency) {
  // An empty code means none was stated and counts as the book's; the given code is lowered before
  // comparing.
  return currency.empty() || util::asciiLower(currency) == kBookCurrency;
}

std::string currencyWarning(std::string_view currency) {
  // For example "eur" gives "amounts are in EUR; this book is kept in US dollars".
  return fmt::format("amounts are in {}; this book is kept in US dollars", util::toUpper(currency));
}

std::string amountWarning(int64_t amount, bool exponent) {
  // $1,000,000,000 in cents.
  constexpr int64_t kLargeAmount = 100'000'000'000;
  // Checked first, so an amount in scientific notation gets this warning even when it is also over
  // the limit.
  if (exponent) return "amount written in scientific notation";
  // The bounds are strict: exactly 100,000,000,000 cents gives no warning, while 100,000,000,001
  // or -100,000,000,001 does.
  if (amount > kLargeAmount || amount < -kLargeAmount) return "amount over $1,000,000,000";
  return "";
}

ordered_json toJSON(const ImportTransfer& transfer) {
  ordered_json out{{"entry_id", transfer.entryId},
                   {"line_id", transfer.lineId},
                   {"account_id", transfer.accountId},
                   {"account_name", transfer.accountName},
                   {"date", transfer.date},
                   {"memo", transfer.memo},
                   {"confidence", transfer.confidence}};
  // Left out unless true.
  if (transfer.recorded) out["recorded"] = true;
  return out;
}

ordered_json toJSON(const ImportPreviewRow& row) {
  ordered_json out{{"date", row.date},
                   {"description", row.description},
                   {"amount", row.amount},
                   {"hash", row.hash},
                   {"duplicate", row.duplicate}};
  // A zero gross or fee is treated as absent and left out.
  if (row.gross != 0) out["gross"] = row.gross;
  if (row.fee != 0) out["fee"] = row.fee;
  if (!row.category.empty()) out["category"] = row.category;
  if (row.autoAccountId) out["auto_account_id"] = *row.autoAccountId;
  if (!row.autoCategory.empty()) out["auto_category"] = row.autoCategory;
  if (row.autoSplit) out["auto_split"] = true;
  if (row.fuzzyAccountId) out["fuzzy_account_id"] = *row.fuzzyAccountId;
  if (!row.fuzzyCategory.empty()) out["fuzzy_category"] = row.fuzzyCategory;
  if (row.fuzzyScore != 0) out["fuzzy_score"] = row.fuzzyScore;
  // Left out for the book's currency, and so also when the row states none.
  if (!isBookCurrency(row.currency)) out["currency"] = row.currency;
  if (!row.warning.empty()) out["warning"] = row.warning;
  if (row.transfer) out["transfer"] = toJSON(*row.transfer);
  if (!row.fitid.empty()) out["fitid"] = row.fitid;
  return out;
}

ordered_json toJSON(const csvparse::StatementSummary& statement) {
  return {{"index", statement.index},
          {"type", statement.type},
          {"account", statement.account},
          {"currency", statement.currency},
          {"rows", statement.rows}};
}

void encodePreview(const ImportPreviewResponse& response,
                   const std::function<bool(std::string_view)>& emit) {
  // A false from emit stops the stream at once; what was sent so far is then not a complete JSON
  // text.
  if (!emit(R"({"rows":[)")) return;
  std::string piece;
  for (size_t i = 0; i < response.rowCount; ++i) {
    // The same string is reused for every row; a comma goes before each row but the first.
    piece.clear();
    if (i > 0) piece += ',';
    util::appendJSON(piece, toJSON(response.rowAt(i)));
    if (!emit(piece)) return;
  }
  // The members after the rows are gathered into one last piece; the result of that final emit is
  // not checked, as nothing follows it.
  piece = R"(],"date_order_ambiguous":)";
  util::appendJSON(piece, response.dateOrderAmbiguous);
  if (!response.currencyWarning.empty()) {
    piece += R"(,"currency_warning":)";
    util::appendJSON(piece, response.currencyWarning);
  }
  if (response.openingBalance) {
    piece += R"(,"opening_balance":)";
    util::appendJSON(piece, *response.openingBalance);
  }
  if (!response.statements.empty()) {
    piece += R"(,"statements":)";
    ordered_json statements = ordered_json::array();
    for (const auto& statement : response.statements) statements.push_back(toJSON(statement));
    util::appendJSON(piece, statements);
  }
  if (response.statementBalance) {
    piece += R"(,"statement_balance":)";
    // The statement balance and its date come from one optional, so they are written together or
    // not at all.
    util::appendJSON(piece, response.statementBalance->amount);
    piece += R"(,"statement_date":)";
    util::appendJSON(piece, response.statementBalance->date);
  }
  piece += '}';
  emit(piece);
}

namespace {

// The commit's "mapping" member: absent or null reads as none; nullopt when malformed.
std::optional<std::optional<CommitMapping>> readCommitMapping(const nlohmann::json& request) {
  auto member = request.find("mapping");
  // Absent and null both give an engaged outer optional holding no mapping, distinct from the
  // nullopt that marks a malformed member.
  if (member == request.end() || member->is_null()) return std::optional<CommitMapping>();
  if (!member->is_object()) return std::nullopt;
  FieldReader fields(*member);
  CommitMapping mapping{
      .mapping = {fields.text("date_col").value_or(""), fields.text("desc_col").value_or(""),
                  fields.text("amount_col").value_or(""), fields.text("debit_col").value_or(""),
                  fields.text("credit_col").value_or("")},
      .dateFormat = fields.text("date_format").value_or("")};
  if (const auto* headers = fields.array("headers")) {
    for (const auto& header : *headers) {
      // One non-string header rejects the whole mapping.
      if (!header.is_string()) return std::nullopt;
      mapping.headers.push_back(header.get<std::string>());
    }
  }
  if (!fields.ok()) return std::nullopt;
  return std::optional<CommitMapping>(std::move(mapping));
}

}  // namespace

Result<ImportCommitRequest> parseImportCommitRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return std::unexpected(object.error());
  FieldReader fields(*object);
  ImportCommitRequest request;
  request.format = fields.text("format").value_or("");
  request.accountId = fields.integer("account_id").value_or(0);
  request.filename = fields.text("filename").value_or("");
  // Kept optional, so an absent fee account differs from 0; contra_account_id and pair_line_id
  // below work the same way.
  request.feeAccountId = fields.integer("fee_account_id");
  request.allowCurrency = fields.boolean("allow_currency").value_or(false);
  auto rows = readList(fields, "rows", [](FieldReader& row) {
    return ImportCommitRow{.date = row.text("date").value_or(""),
                           .description = row.text("description").value_or(""),
                           .amount = row.integer("amount").value_or(0),
                           .hash = row.text("hash").value_or(""),
                           .contraAccountId = row.integer("contra_account_id"),
                           .skip = row.boolean("skip").value_or(false),
                           .gross = row.integer("gross").value_or(0),
                           .fee = row.integer("fee").value_or(0),
                           .noAutoRule = row.boolean("no_auto_rule").value_or(false),
                           .currency = row.text("currency").value_or(""),
                           .pairLineId = row.integer("pair_line_id"),
                           .fitid = row.text("fitid").value_or(""),
                           .learn = row.boolean("learn").value_or(false)};
  });
  // Read from the parsed object rather than through fields, so it checks its own member for
  // errors.
  auto mapping = readCommitMapping(*object);
  // The rows, the mapping and the outer fields are checked together; the request takes the rows
  // and mapping only after all three pass.
  if (!rows || !mapping || !fields.ok()) return fail("invalid JSON");
  request.rows = std::move(*rows);
  request.mapping = std::move(*mapping);
  return request;
}

ordered_json toJSON(const Import& stored) {
  return {{"id", stored.id},
          {"filename", stored.filename},
          {"account_id", stored.accountId},
          {"format", stored.format},
          {"row_count", stored.rowCount},
          {"imported_at", stored.importedAt},
          {"auto_categorized", stored.autoCategorized},
          {"transfers_paired", stored.transfersPaired}};
}

ordered_json toJSON(const ImportListItem& item) {
  ordered_json out{{"id", item.id},
                   {"filename", item.filename},
                   {"account_id", item.accountId},
                   {"account_name", item.accountName},
                   {"format", item.format},
                   {"row_count", item.rowCount},
                   {"imported_at", item.importedAt},
                   {"entries", item.entries},
                   {"reconciled_lines", item.reconciledLines}};
  // Written only when true.
  if (item.oldCardSign) out["old_card_sign"] = true;
  return out;
}

ordered_json toJSON(const std::vector<ImportListItem>& items) { return listOf(items); }

}  // namespace tallyfox::model
