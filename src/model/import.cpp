#include "model/import.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "model/json_list.h"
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

ordered_json toJSON(const ImportHeadersResponse& response) {
  return {{"headers", response.headers},
          {"mapping", toJSON(response.mapping)},
          {"date_order_ambiguous", response.dateOrderAmbiguous}};
}

bool isBookCurrency(std::string_view currency) {
  return currency.empty() || util::asciiLower(currency) == kBookCurrency;
}

std::string currencyWarning(std::string_view currency) {
  return fmt::format("amounts are in {}; this book is kept in US dollars", util::toUpper(currency));
}

ordered_json toJSON(const ImportTransfer& transfer) {
  ordered_json out{{"entry_id", transfer.entryId},
                   {"line_id", transfer.lineId},
                   {"account_id", transfer.accountId},
                   {"account_name", transfer.accountName},
                   {"date", transfer.date},
                   {"memo", transfer.memo},
                   {"confidence", transfer.confidence}};
  if (transfer.recorded) out["recorded"] = true;
  return out;
}

ordered_json toJSON(const ImportPreviewRow& row) {
  ordered_json out{{"date", row.date},
                   {"description", row.description},
                   {"amount", row.amount},
                   {"hash", row.hash},
                   {"duplicate", row.duplicate}};
  if (row.gross != 0) out["gross"] = row.gross;
  if (row.fee != 0) out["fee"] = row.fee;
  if (!row.category.empty()) out["category"] = row.category;
  if (row.autoAccountId) out["auto_account_id"] = *row.autoAccountId;
  if (!row.autoCategory.empty()) out["auto_category"] = row.autoCategory;
  if (row.autoSplit) out["auto_split"] = true;
  if (row.fuzzyAccountId) out["fuzzy_account_id"] = *row.fuzzyAccountId;
  if (!row.fuzzyCategory.empty()) out["fuzzy_category"] = row.fuzzyCategory;
  if (row.fuzzyScore != 0) out["fuzzy_score"] = row.fuzzyScore;
  if (!isBookCurrency(row.currency)) out["currency"] = row.currency;
  if (row.transfer) out["transfer"] = toJSON(*row.transfer);
  return out;
}

void encodePreview(const ImportPreviewResponse& response,
                   const std::function<bool(std::string_view)>& emit) {
  if (!emit(R"({"rows":[)")) return;
  std::string piece;
  for (size_t i = 0; i < response.rowCount; ++i) {
    piece.clear();
    if (i > 0) piece += ',';
    util::appendJSON(piece, toJSON(response.rowAt(i)));
    if (!emit(piece)) return;
  }
  piece = R"(],"date_order_ambiguous":)";
  util::appendJSON(piece, response.dateOrderAmbiguous);
  if (!response.currencyWarning.empty()) {
    piece += R"(,"currency_warning":)";
    util::appendJSON(piece, response.currencyWarning);
  }
  piece += '}';
  emit(piece);
}

Result<ImportCommitRequest> parseImportCommitRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return std::unexpected(object.error());
  FieldReader fields(*object);
  ImportCommitRequest request;
  request.format = fields.text("format").value_or("");
  request.accountId = fields.integer("account_id").value_or(0);
  request.filename = fields.text("filename").value_or("");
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
                           .pairLineId = row.integer("pair_line_id")};
  });
  if (!rows || !fields.ok()) return fail("invalid JSON");
  request.rows = std::move(*rows);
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
  if (item.oldCardSign) out["old_card_sign"] = true;
  return out;
}

ordered_json toJSON(const std::vector<ImportListItem>& items) { return listOf(items); }

}  // namespace tallyfox::model
