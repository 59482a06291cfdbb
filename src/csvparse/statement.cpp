/*
 * Routes a format code to its parser and turns each parser's rows into a ParsedStatement. Generic
 * files first settle which columns and which date order to use. Downloads are summarized statement
 * by statement, keeping only the chosen statement's rows and ledger balance. openingBalance and
 * hasStatement read the results afterwards, and parseDateFormat turns a user's date_format code
 * into the DateOrder that StatementOptions carries.
 */
#include "csvparse/statement.h"

#include <fmt/format.h>

#include "csvparse/chase.h"
#include "csvparse/generic.h"
#include "csvparse/ofx.h"
#include "csvparse/stripe.h"

namespace tallyfox::csvparse {
namespace {

// Errors pass through unchanged. On success the statement list stays empty, which hasStatement
// treats as holding any index, and no ledger balance is set.
Result<ParsedStatement> statementOf(Result<std::vector<ParsedTransaction>> rows,
                                    bool dateOrderAmbiguous = false) {
  if (!rows) return std::unexpected(rows.error());
  return ParsedStatement{std::move(*rows), dateOrderAmbiguous};
}

// The user's mapping when it names the date and description columns, else the header's guess;
// `mapped` tells which.
Result<ParsedStatement> parseGeneric(std::string_view bytes, const StatementOptions& options) {
  const ColumnMapping& chosen = options.mapping;
  // Both names are needed; a mapping with only a date column falls back to header detection for
  // the rows.
  const bool mapped = !chosen.dateCol.empty() && !chosen.descriptionCol.empty();
  // A user-chosen order is never flagged ambiguous; only a guess can set the flag.
  DateOrderGuess guess{options.dateOrder.value_or(DateOrder::kMonthFirst), false};
  if (!options.dateOrder) {
    std::string dateCol = chosen.dateCol;
    if (!mapped) {
      auto headers = ReadHeaders(bytes);
      // If the header can't be read, the user's date column name is kept as it was, possibly
      // empty.
      if (headers) dateCol = DetectMapping(*headers).dateCol;
    }
    guess = GuessDateOrder(bytes, dateCol);
  }
  auto rows =
      mapped ? ParseGenericMapped(bytes, chosen, guess.order) : ParseGeneric(bytes, guess.order);
  return statementOf(std::move(rows), guess.ambiguous);
}

// "…" and the last four characters of `accountId`, never cutting a UTF-8 sequence.
std::string maskedAccount(std::string_view accountId) {
  size_t start = accountId.size();
  for (int kept = 0; kept < 4 && start > 0;) {
    --start;
    // UTF-8 continuation bytes are 10xxxxxx; every other byte starts a character. For "ÅB€1é" the
    // walk counts é, 1, € and B and stops at B's byte, giving "…B€1é". Ids of four or fewer
    // characters are kept whole, and an empty id gives "…".
    const bool continuation = (static_cast<unsigned char>(accountId[start]) & 0xC0) == 0x80;
    if (!continuation) ++kept;
  }
  return "\u2026" + std::string(accountId.substr(start));
}

// Every statement of the download listed, the chosen one's rows and balance taken.
Result<ParsedStatement> parseDownload(std::string_view bytes, int64_t chosen) {
  auto statements = ParseOfx(bytes);
  if (!statements) return std::unexpected(statements.error());
  ParsedStatement parsed;
  // Every statement gets a summary. A chosen index outside the list still succeeds, with no rows
  // and no balance, which hasStatement then reports.
  for (size_t i = 0; i < statements->size(); ++i) {
    OfxStatement& statement = (*statements)[i];
    parsed.statements.push_back(
        {.index = static_cast<int64_t>(i),
         .type = statement.type == OfxStatementType::kBank ? "bank" : "credit_card",
         .account = maskedAccount(statement.accountId),
         .currency = statement.currency,
         .rows = static_cast<int64_t>(statement.rows.size())});
    if (static_cast<int64_t>(i) == chosen) {
      // The summary pushed above already took the row count, so moving the rows out afterwards
      // leaves it intact.
      parsed.rows = std::move(statement.rows);
      parsed.ledgerBalance = statement.ledgerBalance;
    }
  }
  return parsed;
}

}  // namespace

std::optional<int64_t> openingBalance(std::span<const ParsedTransaction> rows) {
  if (rows.empty()) return std::nullopt;
  // YYYY-MM-DD strings compare in the same order as the dates they name.
  const bool newestFirst = rows.front().date > rows.back().date;
  const ParsedTransaction* earliest = nullptr;
  for (const auto& row : rows) {
    if (!row.balance) return std::nullopt;
    // Ties go to the later row only in a newest-first file.
    if (earliest == nullptr || row.date < earliest->date ||
        (newestFirst && row.date == earliest->date))
      earliest = &row;
  }
  int64_t opening = 0;
  // Balance after minus the movement is the balance before: a row with balance 450000 and amount
  // -50000 gives 500000. Overflow yields nullopt instead of a wrapped value.
  if (__builtin_sub_overflow(*earliest->balance, earliest->amount, &opening)) return std::nullopt;
  return opening;
}

bool hasStatement(const ParsedStatement& parsed, int64_t index) {
  if (parsed.statements.empty()) return true;
  return index >= 0 && index < static_cast<int64_t>(parsed.statements.size());
}

Result<std::optional<DateOrder>> parseDateFormat(std::string_view code) {
  if (code.empty() || code == "auto") return std::nullopt;
  if (code == "mdy") return DateOrder::kMonthFirst;
  if (code == "dmy") return DateOrder::kDayFirst;
  if (code == "ymd") return DateOrder::kYearFirst;
  return fail(fmt::format("invalid date_format: {}", code));
}

// An unknown code is nullopt, kept apart from a known parser's failure.
std::optional<Result<ParsedStatement>> parseStatement(std::string_view format,
                                                      std::string_view bytes,
                                                      const StatementOptions& options) {
  if (format == "chase_checking") return statementOf(ParseChaseChecking(bytes));
  if (format == "chase_credit") return statementOf(ParseChaseCredit(bytes));
  if (format == "stripe_payout") return statementOf(ParseStripePayout(bytes));
  if (format == "generic") return parseGeneric(bytes, options);
  if (format == "ofx") return parseDownload(bytes, options.statement);
  return std::nullopt;
}

}  // namespace tallyfox::csvparse
