#include "csvparse/statement.h"

#include "csvparse/chase.h"
#include "csvparse/generic.h"
#include "csvparse/stripe.h"

namespace tallyfox::csvparse {

std::optional<Result<std::vector<ParsedTransaction>>> parseStatement(
    std::string_view format, std::string_view bytes, const StatementOptions& options) {
  if (format == "chase_checking") return ParseChaseChecking(bytes);
  if (format == "chase_credit") return ParseChaseCredit(bytes);
  if (format == "stripe_payout") return ParseStripePayout(bytes);
  if (format != "generic") return std::nullopt;
  const ColumnMapping& mapping = options.mapping;
  if (mapping.dateCol.empty() || mapping.descriptionCol.empty()) return ParseGeneric(bytes);
  return ParseGenericMapped(bytes, mapping);
}

}  // namespace tallyfox::csvparse
