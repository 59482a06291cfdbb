#include "csvparse/statement.h"

#include <fmt/format.h>

#include "csvparse/chase.h"
#include "csvparse/generic.h"
#include "csvparse/stripe.h"

namespace tallyfox::csvparse {
namespace {

Result<ParsedStatement> statementOf(Result<std::vector<ParsedTransaction>> rows,
                                    bool dateOrderAmbiguous = false) {
  if (!rows) return std::unexpected(rows.error());
  return ParsedStatement{std::move(*rows), dateOrderAmbiguous};
}

// The user's mapping when it names the date and description columns, else the header's guess;
// `mapped` tells which.
Result<ParsedStatement> parseGeneric(std::string_view bytes, const StatementOptions& options) {
  const ColumnMapping& chosen = options.mapping;
  const bool mapped = !chosen.dateCol.empty() && !chosen.descriptionCol.empty();
  DateOrderGuess guess{options.dateOrder.value_or(DateOrder::kMonthFirst), false};
  if (!options.dateOrder) {
    std::string dateCol = chosen.dateCol;
    if (!mapped) {
      auto headers = ReadHeaders(bytes);
      if (headers) dateCol = DetectMapping(*headers).dateCol;
    }
    guess = GuessDateOrder(bytes, dateCol);
  }
  auto rows =
      mapped ? ParseGenericMapped(bytes, chosen, guess.order) : ParseGeneric(bytes, guess.order);
  return statementOf(std::move(rows), guess.ambiguous);
}

}  // namespace

Result<std::optional<DateOrder>> parseDateFormat(std::string_view code) {
  if (code.empty() || code == "auto") return std::nullopt;
  if (code == "mdy") return DateOrder::kMonthFirst;
  if (code == "dmy") return DateOrder::kDayFirst;
  if (code == "ymd") return DateOrder::kYearFirst;
  return fail(fmt::format("invalid date_format: {}", code));
}

std::optional<Result<ParsedStatement>> parseStatement(std::string_view format,
                                                      std::string_view bytes,
                                                      const StatementOptions& options) {
  if (format == "chase_checking") return statementOf(ParseChaseChecking(bytes));
  if (format == "chase_credit") return statementOf(ParseChaseCredit(bytes));
  if (format == "stripe_payout") return statementOf(ParseStripePayout(bytes));
  if (format == "generic") return parseGeneric(bytes, options);
  return std::nullopt;
}

}  // namespace tallyfox::csvparse
