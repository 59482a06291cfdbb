#include "store/balance.h"

namespace tallyfox::store {

int64_t signedBalance(std::string_view accountType, int64_t raw) {
  bool creditNormal = accountType == "liability" || accountType == "equity" ||
                      accountType == "income" || accountType == "other_income";
  return creditNormal ? -raw : raw;
}

}  // namespace tallyfox::store
