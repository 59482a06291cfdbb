// The balance sign convention: how every balance the program reports is signed.
#pragma once

#include <cstdint>
#include <string_view>

namespace tallyfox::store {

// The reported balance of a raw figure (debits minus credits) for an account of type
// `accountType`: negated for the credit-normal types (model::isCreditNormal: "liability",
// "equity", "income" and "other_income", exact, case-sensitive words), unchanged for every
// other word, an empty or unknown one included. Every reported balance in the program goes
// through here.
int64_t signedBalance(std::string_view accountType, int64_t raw);

// The same from the two sums.
inline int64_t signedBalance(std::string_view accountType, int64_t debits, int64_t credits) {
  return signedBalance(accountType, debits - credits);
}

}  // namespace tallyfox::store
