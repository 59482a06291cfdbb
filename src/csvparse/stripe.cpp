/*
 * Reads a Stripe payout CSV into ParsedTransaction rows by handing parseTable two callbacks.
 * payoutColumns turns the trimmed header names into a PayoutColumns once per file, failing on the
 * first required column it cannot find. readPayoutRow then reads each record through those
 * columns. readPayoutRow never returns nullopt, so no row is filtered out here. The currency
 * column is optional and yields an empty string when the file has none.
 */
#include "csvparse/stripe.h"

#include "csvparse/table.h"
#include "util/unicode.h"

namespace tallyfox::csvparse {
namespace {

// Positions found once from the header and reused for every record; currency stays empty when the
// export has no such column.
struct PayoutColumns {
  Column date;
  Column gross;
  Column fee;
  Column net;
  Column description;
  Column category;
  std::optional<Column> currency;
};

// Some exports name their times in UTC with a suffix: "available_on_utc".
std::optional<Column> dateColumn(const HeaderIndex& header) {
  // The plain name is tried first, so a header carrying both uses "available_on".
  auto date = header.find("available_on");
  return date ? date : header.find("available_on_utc");
}

// The check order fixes which message a header missing several columns gets: the date first, then
// gross, fee, net, description and reporting_category. A header lacking both the date and gross
// reports the date.
Result<PayoutColumns> payoutColumns(const std::vector<std::string>& names) {
  HeaderIndex header(names);
  auto date = dateColumn(header);
  if (!date) return fail("missing 'available_on' column");
  auto found = requireColumns(header, {"gross", "fee", "net", "description", "reporting_category"});
  if (!found) return std::unexpected(found.error());
  auto& c = *found;
  // The indices of c follow the list given to requireColumns: c[0] gross, c[1] fee, c[2] net, c[3]
  // description, c[4] reporting_category.
  return PayoutColumns{std::move(*date), std::move(c[0]), std::move(c[1]),        std::move(c[2]),
                       std::move(c[3]),  std::move(c[4]), header.find("currency")};
}

// A file without the column gives "" rather than an error; " CHF " is trimmed by text() and then
// lower-cased to "chf".
Result<std::string> readCurrency(const Row& row, const PayoutColumns& columns) {
  if (!columns.currency) return std::string();
  auto code = row.text(*columns.currency);
  if (!code) return std::unexpected(code.error());
  return util::asciiLower(*code);
}

// Cells are read in a fixed order, and the first failure is returned, so a row bad in gross, fee
// and net reports gross. The amount is net as written and is never compared with gross minus fee:
// 10.00, 1.00 and 5.00 give an amount of 500. The exponent checks cannot hit a short record,
// because those cells were already read.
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
  auto currency = readCurrency(row, columns);
  if (!currency) return std::unexpected(currency.error());
  return ParsedTransaction{.date = std::move(*date),
                           .description = std::move(*description),
                           .amount = *net,
                           .gross = *gross,
                           .fee = *fee,
                           .category = std::move(*category),
                           .currency = std::move(*currency),
                           .exponent = row.exponent(columns.gross) || row.exponent(columns.fee) ||
                                       row.exponent(columns.net)};
}

}  // namespace

// A file with only a header gives an empty list rather than an error.
Result<std::vector<ParsedTransaction>> ParseStripePayout(std::string_view content) {
  return parseTable(content, payoutColumns, readPayoutRow);
}

}  // namespace tallyfox::csvparse
