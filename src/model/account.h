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

// The eight account types.
enum class AccountType {
  kAsset,
  kLiability,
  kEquity,
  kIncome,
  kCogs,
  kExpense,
  kOtherIncome,
  kOtherExpense,
};

// The text form of each type, in the enum's order: the words stored in accounts.account_type.
inline constexpr std::array<std::string_view, 8> kAccountTypes = {
    "asset", "liability", "equity", "income", "cogs", "expense", "other_income", "other_expense"};

constexpr std::string_view toText(AccountType type) {
  return kAccountTypes[static_cast<size_t>(type)];
}

// The type whose text form is exactly `text` (case-sensitive); nullopt for any other word.
std::optional<AccountType> parseAccountType(std::string_view text);

// True when `type` is exactly one of the eight words.
bool isAccountType(std::string_view type);

// Liabilities, equity and both kinds of income grow by credits; the other types by debits.
constexpr bool isCreditNormal(AccountType type) {
  return type == AccountType::kLiability || type == AccountType::kEquity ||
         type == AccountType::kIncome || type == AccountType::kOtherIncome;
}

// Income and other income: money in on a profit-and-loss account.
constexpr bool isIncome(AccountType type) {
  return type == AccountType::kIncome || type == AccountType::kOtherIncome;
}

// The types of the profit and loss: income, cost of goods sold, expense and their "other" kinds;
// every type but asset, liability and equity.
constexpr bool isProfitAndLoss(AccountType type) {
  return type != AccountType::kAsset && type != AccountType::kLiability &&
         type != AccountType::kEquity;
}

// The same tests on a stored word; false for a word outside the eight (an empty one included).
bool isCreditNormal(std::string_view type);
bool isIncome(std::string_view type);
bool isProfitAndLoss(std::string_view type);

// The code of the account every import falls back to and the categorize queue is made of.
inline constexpr char kUncategorizedCode[] = "9000";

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
  std::optional<std::string> accountType;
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
// Appends the same text util::encodeJSON(toJSON(row)) gives, without building the JSON value:
// a whole register holds a hundred thousand rows.
void appendJSON(std::string& out, const LedgerRow& row);

}  // namespace tallyfox::model
