/*
 * Signs raw balances, negating debit-minus-credit figures for credit-normal account types.
 */
#include "store/balance.h"

#include "model/account.h"

namespace tallyfox::store {

int64_t signedBalance(std::string_view accountType, int64_t raw) {
  return model::isCreditNormal(accountType) ? -raw : raw;
}

}  // namespace tallyfox::store
