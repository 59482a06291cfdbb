#include "csvparse/chase.h"

#include "csvparse/table.h"

namespace tallyfox::csvparse {
namespace {

struct ChaseColumns {
  Column date;
  Column description;
  Column amount;
  std::optional<Column> balance;  // checking exports only
};

Result<ChaseColumns> withDescriptionAndAmount(const HeaderIndex& header, Column date) {
  auto rest = requireColumns(header, {"Description", "Amount"});
  if (!rest) return std::unexpected(rest.error());
  return ChaseColumns{std::move(date), std::move((*rest)[0]), std::move((*rest)[1])};
}

Result<ChaseColumns> checkingColumns(const std::vector<std::string>& names) {
  HeaderIndex header(names);
  auto date = requireColumns(header, {"Posting Date"});
  if (!date) return std::unexpected(date.error());
  auto columns = withDescriptionAndAmount(header, std::move(date->front()));
  if (columns) columns->balance = header.find("Balance");
  return columns;
}

Result<ChaseColumns> creditColumns(const std::vector<std::string>& names) {
  HeaderIndex header(names);
  auto date = header.find("Transaction Date");
  if (!date) date = header.find("Post Date");
  if (!date) return fail("missing date column");
  return withDescriptionAndAmount(header, std::move(*date));
}

// The running balance after the row. It only informs the preview, so a cell that is empty or
// not an amount leaves it unset rather than failing the row.
std::optional<int64_t> readBalance(const Row& row, const std::optional<Column>& column) {
  if (!column) return std::nullopt;
  auto text = row.cell(*column);
  if (!text) return std::nullopt;
  auto cents = parseDollars(*text);
  return cents ? std::optional<int64_t>(*cents) : std::nullopt;
}

Result<std::optional<ParsedTransaction>> readChaseRow(const Row& row, const ChaseColumns& columns) {
  auto date = row.date(columns.date);
  if (!date) return std::unexpected(date.error());
  auto amount = row.dollars(columns.amount, "amount");
  if (!amount) return std::unexpected(amount.error());
  auto description = row.text(columns.description);
  if (!description) return std::unexpected(description.error());
  return ParsedTransaction{.date = std::move(*date),
                           .description = std::move(*description),
                           .amount = *amount,
                           .exponent = row.exponent(columns.amount),
                           .balance = readBalance(row, columns.balance)};
}

}  // namespace

Result<std::vector<ParsedTransaction>> ParseChaseChecking(std::string_view content) {
  return parseTable(content, checkingColumns, readChaseRow);
}

// Card exports write purchases negative and payments positive: already the movement on the
// card as the books read it (a purchase credits the card, what is owed grows).
Result<std::vector<ParsedTransaction>> ParseChaseCredit(std::string_view content) {
  return parseTable(content, creditColumns, readChaseRow);
}

}  // namespace tallyfox::csvparse
