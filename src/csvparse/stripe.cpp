#include "csvparse/stripe.h"

#include "csvparse/table.h"

namespace tallyfox::csvparse {
namespace {

struct PayoutColumns {
  Column date;
  Column gross;
  Column fee;
  Column net;
  Column description;
  Column category;
};

Result<PayoutColumns> payoutColumns(const std::vector<std::string>& names) {
  auto found = requireColumns(HeaderIndex(names), {"available_on", "gross", "fee", "net",
                                                   "description", "reporting_category"});
  if (!found) return std::unexpected(found.error());
  auto& c = *found;
  return PayoutColumns{std::move(c[0]), std::move(c[1]), std::move(c[2]),
                       std::move(c[3]), std::move(c[4]), std::move(c[5])};
}

Result<std::optional<ParsedTransaction>> readPayoutRow(const Row& row,
                                                       const PayoutColumns& columns) {
  auto date = row.date(columns.date);
  if (!date) return std::unexpected(date.error());
  auto gross = row.dollars(columns.gross, "gross");
  if (!gross) return std::unexpected(gross.error());
  auto fee = row.dollars(columns.fee, "fee");
  if (!fee) return std::unexpected(fee.error());
  auto net = row.dollars(columns.net, "net");
  if (!net) return std::unexpected(net.error());
  auto description = row.text(columns.description);
  if (!description) return std::unexpected(description.error());
  auto category = row.text(columns.category);
  if (!category) return std::unexpected(category.error());
  return ParsedTransaction{.date = std::move(*date),
                           .description = std::move(*description),
                           .amount = *net,
                           .gross = *gross,
                           .fee = *fee,
                           .category = std::move(*category)};
}

}  // namespace

Result<std::vector<ParsedTransaction>> ParseStripePayout(std::string_view content) {
  return parseTable(content, payoutColumns, readPayoutRow);
}

}  // namespace tallyfox::csvparse
