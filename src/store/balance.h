// The balance sign convention every reported balance follows.
#pragma once

#include <cstdint>
#include <string_view>

namespace tallyfox::store {

// The balance shown for an account of `accountType` with these line totals: the raw balance
// (debits minus credits), negated for the credit-normal types "liability", "equity", "income"
// and "other_income". The type word is compared exactly, letter case included.
inline int64_t signedBalance(std::string_view accountType, int64_t debits, int64_t credits) {
  int64_t raw = debits - credits;
  bool creditNormal = accountType == "liability" || accountType == "equity" ||
                      accountType == "income" || accountType == "other_income";
  return creditNormal ? -raw : raw;
}

}  // namespace tallyfox::store
