// Parsers of the Chase checking-account and credit-card CSV exports.
#pragma once

#include <string_view>
#include <vector>

#include "csvparse/records.h"
#include "util/result.h"

namespace tallyfox::csvparse {

// Rows of a checking export in file order: "Posting Date", "Description" and "Amount" (signed as
// written: deposits positive), and the running balance from "Balance" when the file has it. Fails
// with the first missing column or the first bad row.
Result<std::vector<ParsedTransaction>> ParseChaseChecking(std::string_view content);

// Rows of a credit-card export in file order: the date from "Transaction Date", else "Post Date";
// "Description"; "Amount" as written, so a charge written -25.99 is -2599 on the card (credited:
// more owed) and a payment is positive.
Result<std::vector<ParsedTransaction>> ParseChaseCredit(std::string_view content);

}  // namespace tallyfox::csvparse
