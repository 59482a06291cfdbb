// API records of the chart of accounts and the account ledger, and their JSON forms.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tallyfox::model {

// The eight account types, as stored in accounts.account_type.
inline constexpr std::array<std::string_view, 8> kAccountTypes = {
    "asset", "liability", "equity", "income", "cogs", "expense", "other_income", "other_expense"};

// True when `type` is exactly one of the eight words.
bool isAccountType(std::string_view type);

// One account of the chart; `balance` is computed on every read and signed by the type.
struct Account {
  int64_t id = 0;
  std::string code;
  std::string name;
  std::string accountType;
  std::optional<int64_t> parentId;
  bool placeholder = false;  // a category header that cannot be posted to
  bool active = true;
  int64_t balance = 0;  // cents
  std::string createdAt;
  std::string updatedAt;
};

struct CreateAccountRequest {
  std::string code;
  std::string name;
  std::string accountType;
  std::optional<int64_t> parentId;
  bool placeholder = false;
};

// Each member absent leaves the stored value as it is; a parent cannot be cleared.
struct UpdateAccountRequest {
  std::optional<std::string> name;
  std::optional<bool> active;
  std::optional<int64_t> parentId;
};

// One journal line of an account's ledger with the running balance after it.
struct LedgerRow {
  int64_t lineId = 0;
  int64_t entryId = 0;
  std::string date;
  std::string entryMemo;
  std::string lineMemo;
  int64_t debit = 0;
  int64_t credit = 0;
  int64_t balance = 0;  // signed by the account's type
  std::string reconStatus;
};

// Both parse a request body; anything the record cannot hold fails with "invalid JSON".
Result<CreateAccountRequest> parseCreateAccountRequest(std::string_view body);
Result<UpdateAccountRequest> parseUpdateAccountRequest(std::string_view body);

nlohmann::ordered_json toJSON(const Account& account);
// Always an array, [] when empty.
nlohmann::ordered_json toJSON(const std::vector<Account>& accounts);
nlohmann::ordered_json toJSON(const LedgerRow& row);

}  // namespace tallyfox::model
