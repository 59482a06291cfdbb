// Parser of the Stripe payout report: one row per money movement with its gross, fee and net.
#pragma once

#include <string_view>
#include <vector>

#include "csvparse/records.h"
#include "util/result.h"

namespace tallyfox::csvparse {

// Rows in file order, every reporting category kept: the date from "available_on", `Gross`,
// `Fee` and `Amount` (the net) from "gross", "fee" and "net" as written, the description and
// `Category` from "description" and "reporting_category". Net is not checked against gross - fee.
Result<std::vector<ParsedTransaction>> ParseStripePayout(std::string_view content);

}  // namespace tallyfox::csvparse
