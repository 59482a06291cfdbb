/*
 * Decodes the three journal request bodies through parseObject and a FieldReader, and encodes
 * journal lines and entries as ordered JSON. Each parser reads every field first, letting the
 * reader record any type error, and tests the flags only at the end, so one bad member anywhere
 * fails the whole body with "invalid JSON". Lines are read with readList, whose per-element
 * readers keep their own flags, and entry encoding reuses the line encoder through listOf.
 */
#include "model/journal.h"

#include <nlohmann/json.hpp>

#include "model/json_list.h"
#include "model/json_reader.h"

namespace tallyfox::model {

// An absent or null date or memo becomes an empty string, and a line missing account_id, debit or
// credit reads 0 there: only the shape is checked here, the values are left to callers.
Result<CreateJournalEntryRequest> parseCreateJournalEntryRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return std::unexpected(object.error());
  FieldReader fields(*object);
  auto date = fields.text("date").value_or("");
  auto memo = fields.text("memo").value_or("");
  auto lines = readList(fields, "lines", [](FieldReader& line) {
    return CreateJournalLineRequest{
        line.integer("account_id").value_or(0), line.integer("debit").value_or(0),
        line.integer("credit").value_or(0), line.text("memo").value_or("")};
  });
  // Both checks are needed, because readList reports a bad element as nullopt while a wrong-typed
  // date or memo only clears the outer reader's flag.
  if (!lines || !fields.ok()) return fail("invalid JSON");
  return CreateJournalEntryRequest{std::move(date), std::move(memo), std::move(*lines)};
}

Result<UpdateJournalEntryRequest> parseUpdateJournalEntryRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return std::unexpected(object.error());
  FieldReader fields(*object);
  // Unlike create, date and memo stay optional here, so an absent or null member is told apart
  // from an empty string.
  auto date = fields.text("date");
  auto memo = fields.text("memo");
  auto lines = readList(fields, "lines", [](FieldReader& line) {
    return UpdateJournalLineRequest{line.integer("id").value_or(0),
                                    line.integer("debit").value_or(0),
                                    line.integer("credit").value_or(0)};
  });
  if (!lines || !fields.ok()) return fail("invalid JSON");
  return UpdateJournalEntryRequest{std::move(date), std::move(memo), std::move(*lines)};
}

Result<int64_t> parseLineAccountRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return std::unexpected(object.error());
  FieldReader fields(*object);
  auto accountId = fields.integer("account_id").value_or(0);
  // The memo plays no part in a move, but a memo that is not text is still a bad body.
  (void)fields.text("memo");
  if (!fields.ok()) return fail("invalid JSON");
  return accountId;
}

// Keys come out in insertion order: id, entry_id, account_id, then name and code only when
// non-empty, then the amounts, memo and status.
nlohmann::ordered_json toJSON(const JournalLine& line) {
  nlohmann::ordered_json json = {
      {"id", line.id}, {"entry_id", line.entryId}, {"account_id", line.accountId}};
  if (!line.accountName.empty()) json["account_name"] = line.accountName;
  if (!line.accountCode.empty()) json["account_code"] = line.accountCode;
  json["debit"] = line.debit;
  json["credit"] = line.credit;
  json["memo"] = line.memo;
  json["recon_status"] = line.reconStatus;
  return json;
}

nlohmann::ordered_json toJSON(const JournalEntry& entry) {
  // An unset ref_entry_id or reversed_by is written as JSON null rather than left out.
  nlohmann::ordered_json json = {
      {"id", entry.id},
      {"date", entry.date},
      {"memo", entry.memo},
      {"source", entry.source},
      {"ref_entry_id", entry.refEntryId ? nlohmann::ordered_json(*entry.refEntryId) : nullptr},
      {"reversed_by", entry.reversedBy ? nlohmann::ordered_json(*entry.reversedBy) : nullptr}};
  if (!entry.lines.empty()) json["lines"] = listOf(entry.lines);
  json["created_at"] = entry.createdAt;
  return json;
}

}  // namespace tallyfox::model
