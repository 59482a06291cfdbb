// The text signs that two statement rows are one transfer: transfer words and account digits.
#pragma once

#include <string>
#include <string_view>

namespace tallyfox::store {

// Whether `memo` holds one of the words banks write on transfers (PAYMENT, PMT, AUTOPAY,
// AUTO PAY, EPAY, TRANSFER, XFER, TFR, THANK YOU, CARD, CRD, ONLINE BANKING, SAVINGS,
// CHECKING) in any letter case, as a whole word: bounded by the start, the end or a character
// that is neither a letter nor a digit.
bool hasTransferWord(std::string_view memo);

// The run of digits that ends `accountName` when it is exactly four digits long ("Checking
// 1234" gives "1234"); empty otherwise.
std::string fourDigitTail(std::string_view accountName);

}  // namespace tallyfox::store
