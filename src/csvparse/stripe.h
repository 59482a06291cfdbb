// Parser of the Stripe payout report: one row per money movement with its gross, fee and net.
#pragma once

#include <string_view>
#include <vector>

#include "csvparse/records.h"
#include "util/result.h"

namespace tallyfox::csvparse {

// Rows in file order, every reporting category kept: the date from "available_on" (else
// "available_on_utc"), `gross`, `fee` and `amount` (the net) from "gross", "fee" and "net" as
// written, the description and `category` from "description" and "reporting_category", and the
// lower-cased "currency" when the file has that column. Net is not checked against gross - fee.
Result<std::vector<ParsedTransaction>> ParseStripePayout(std::string_view content);

}  // namespace tallyfox::csvparse
