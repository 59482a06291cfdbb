/*
 * Parses account type names and account request bodies, and renders accounts and ledger rows as
 * JSON. Accounts become ordered nlohmann objects. Ledger rows are appended straight into a string
 * buffer in a fixed key order. The string predicates parse the type name first and answer false
 * for an unknown name.
 */
#include "model/account.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

#include "model/json_list.h"
#include "model/json_reader.h"
#include "util/json_writer.h"

namespace tallyfox::model {
namespace {

// Appends `text` as a JSON string: printable ASCII without a character the encoding escapes is
// copied as it is; anything else goes through the one encoder.
void appendString(std::string& out, const std::string& text) {
  // Takes the fast path only for printable ASCII free of quote, backslash, <, > and &. Those five
  // are left to the encoder, so both paths write the same text. "Rent" is copied as "\"Rent\"",
  // while "Bills & Co" goes through the encoder.
  const bool plain = std::ranges::all_of(text, [](char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
  });
  if (!plain) return util::appendJSON(out, nlohmann::ordered_json(text));
  out += '"';
  out += text;
  out += '"';
}

}  // namespace

std::optional<AccountType> parseAccountType(std::string_view text) {
  // Uses the position in kAccountTypes as the enum value, so that list's order must match the
  // enum's order.
  auto found = std::ranges::find(kAccountTypes, text);
  if (found == kAccountTypes.end()) return std::nullopt;
  return static_cast<AccountType>(found - kAccountTypes.begin());
}

bool isAccountType(std::string_view type) { return parseAccountType(type).has_value(); }

bool isCreditNormal(std::string_view type) {
  auto parsed = parseAccountType(type);
  return parsed && isCreditNormal(*parsed);
}

bool isIncome(std::string_view type) {
  auto parsed = parseAccountType(type);
  return parsed && isIncome(*parsed);
}

bool isProfitAndLoss(std::string_view type) {
  auto parsed = parseAccountType(type);
  return parsed && isProfitAndLoss(*parsed);
}

Result<CreateAccountRequest> parseCreateAccountRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return std::unexpected(object.error());
  FieldReader fields(*object);
  // A missing code, name or type becomes an empty string and a missing placeholder becomes false,
  // while parent_id stays optional. A field of the wrong kind makes ok() false.
  CreateAccountRequest request{fields.text("code").value_or(""), fields.text("name").value_or(""),
                               fields.text("account_type").value_or(""),
                               fields.integer("parent_id"),
                               fields.boolean("placeholder").value_or(false)};
  if (!fields.ok()) return fail("invalid JSON");
  return request;
}

Result<UpdateAccountRequest> parseUpdateAccountRequest(std::string_view body) {
  auto object = parseObject(body);
  if (!object) return std::unexpected(object.error());
  FieldReader fields(*object);
  // Each field stays empty when the body leaves it out; a present field of the wrong kind fails
  // the whole request.
  UpdateAccountRequest request{fields.text("name"), fields.boolean("active"),
                               fields.integer("parent_id"), fields.text("account_type")};
  if (!fields.ok()) return fail("invalid JSON");
  return request;
}

nlohmann::ordered_json toJSON(const Account& account) {
  return {{"id", account.id},
          {"code", account.code},
          {"name", account.name},
          {"account_type", account.accountType},
          {"parent_id", account.parentId ? nlohmann::ordered_json(*account.parentId) : nullptr},
          {"placeholder", account.placeholder},
          {"active", account.active},
          {"balance", account.balance},
          {"created_at", account.createdAt},
          {"updated_at", account.updatedAt}};
}

nlohmann::ordered_json toJSON(const std::vector<Account>& accounts) { return listOf(accounts); }

nlohmann::ordered_json toJSON(const LedgerRow& row) {
  return {{"line_id", row.lineId},
          {"entry_id", row.entryId},
          {"date", row.date},
          {"entry_memo", row.entryMemo},
          {"line_memo", row.lineMemo},
          {"debit", row.debit},
          {"credit", row.credit},
          {"balance", row.balance},
          {"recon_status", row.reconStatus}};
}

void appendJSON(std::string& out, const LedgerRow& row) {
  // The doubled brace is an escaped literal "{" in fmt's format string; the numbers go in
  // unquoted.
  fmt::format_to(std::back_inserter(out), R"({{"line_id":{},"entry_id":{},"date":)", row.lineId,
                 row.entryId);
  // Passes the text fields through appendString so their quoting and escaping match the
  // ordered_json form.
  appendString(out, row.date);
  out += ",\"entry_memo\":";
  appendString(out, row.entryMemo);
  out += ",\"line_memo\":";
  appendString(out, row.lineMemo);
  fmt::format_to(std::back_inserter(out), R"(,"debit":{},"credit":{},"balance":{},"recon_status":)",
                 row.debit, row.credit, row.balance);
  appendString(out, row.reconStatus);
  out += '}';
}

}  // namespace tallyfox::model
