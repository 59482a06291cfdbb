/*
 * Parses generic bank CSV statements, either through column names guessed from the header or
 * through names the caller maps. Both paths hand parseTable two functions: one turns the header
 * names into GenericColumns, and a reader built by rowReader for the chosen DateOrder turns rows
 * into transactions. The column function decides the mode. When an amount column is set, the
 * amount is read; otherwise the debit and credit columns are read. GuessDateOrder reads the same
 * content on its own, scanning only the chosen date column for slashed dates.
 */
#include "csvparse/generic.h"

#include <fmt/format.h>

#include <optional>
#include <unordered_set>

#include "csvparse/csv_reader.h"
#include "csvparse/table.h"
#include "util/quote.h"
#include "util/unicode.h"

namespace tallyfox::csvparse {
namespace {

// Candidate header names of each field, most preferred first.
constexpr std::string_view kDateNames[] = {
    "Date",         "date",      "DATE",       "Transaction Date",
    "Posting Date", "Post Date", "Trans Date", "Transaction date",
    "Posted Date"};
constexpr std::string_view kDescriptionNames[] = {"Description", "description", "DESC",  "Memo",
                                                  "memo",        "Payee",       "payee", "Name",
                                                  "Narrative",   "Details"};
constexpr std::string_view kAmountNames[] = {"Amount", "amount", "AMOUNT"};
constexpr std::string_view kDebitNames[] = {"Debit", "debit", "DEBIT", "Withdrawal", "withdrawal"};
constexpr std::string_view kCreditNames[] = {"Credit", "credit", "CREDIT", "Deposit", "deposit"};

// Returns the first candidate that is present, going by preference order rather than header order.
// Returns an empty string when none is present, which the callers read as "not found".
std::string firstPresent(const std::unordered_set<std::string_view>& present,
                         std::span<const std::string_view> candidates) {
  for (std::string_view name : candidates) {
    if (present.contains(name)) return std::string(name);
  }
  return {};
}

// The columns a generic parse reads. Amount mode reads `amount`; debit-and-credit mode, chosen
// when `amount` is absent, reads `debit` and `credit`.
struct GenericColumns {
  Column date;
  Column description;
  // Set only in amount mode. readGenericAmount tests its presence to choose the mode, so when it
  // is set, debit and credit stay default-constructed and are never read.
  std::optional<Column> amount;
  Column debit;
  Column credit;
};

// Checks the guessed mapping in the order date, description, amount, so a file lacking several
// reports only the first. A lone debit or lone credit name does not count, which gives "missing
// amount column".
Result<GenericColumns> detectedColumns(const std::vector<std::string>& names) {
  ColumnMapping mapping = DetectMapping(names);
  if (mapping.dateCol.empty()) return fail("missing date column");
  if (mapping.descriptionCol.empty()) return fail("missing description column");
  bool debitAndCredit = !mapping.debitCol.empty() && !mapping.creditCol.empty();
  if (mapping.amountCol.empty() && !debitAndCredit) return fail("missing amount column");

  // Every detected name is one of the header cells, so each lookup succeeds.
  HeaderIndex header(names);
  GenericColumns columns{*header.find(mapping.dateCol), *header.find(mapping.descriptionCol)};
  // Amount mode takes priority. When both an amount header and debit and credit headers exist, the
  // debit and credit columns are never looked up.
  if (!mapping.amountCol.empty()) {
    columns.amount = header.find(mapping.amountCol);
  } else {
    columns.debit = *header.find(mapping.debitCol);
    columns.credit = *header.find(mapping.creditCol);
  }
  return columns;
}

// The column named `name`, else "<what> column "<name>" not found".
Result<Column> mappedColumn(const HeaderIndex& header, const std::string& name,
                            std::string_view what) {
  auto column = header.find(name);
  if (!column) return fail(fmt::format("{} column {} not found", what, util::quote(name)));
  return *column;
}

// Unlike detectedColumns, the names are looked up exactly as given. An empty or untrimmed name
// therefore fails with "not found" rather than with a "missing" message.
Result<GenericColumns> mappedColumns(const std::vector<std::string>& names,
                                     const ColumnMapping& mapping) {
  HeaderIndex header(names);
  auto date = mappedColumn(header, mapping.dateCol, "date");
  if (!date) return std::unexpected(date.error());
  auto description = mappedColumn(header, mapping.descriptionCol, "description");
  if (!description) return std::unexpected(description.error());
  GenericColumns columns{std::move(*date), std::move(*description)};

  // Debit-and-credit mode needs an empty amount name and both other names. With only one of them
  // set, the call fails below rather than reading half a pair.
  if (mapping.amountCol.empty() && !mapping.debitCol.empty() && !mapping.creditCol.empty()) {
    auto debit = mappedColumn(header, mapping.debitCol, "debit");
    if (!debit) return std::unexpected(debit.error());
    auto credit = mappedColumn(header, mapping.creditCol, "credit");
    if (!credit) return std::unexpected(credit.error());
    columns.debit = std::move(*debit);
    columns.credit = std::move(*credit);
    return columns;
  }
  if (mapping.amountCol.empty()) {
    return fail("must specify either amount column or debit+credit columns");
  }
  auto amount = mappedColumn(header, mapping.amountCol, "amount");
  if (!amount) return std::unexpected(amount.error());
  columns.amount = std::move(*amount);
  return columns;
}

// A row's amount in cents, and whether its cell was written with an exponent.
struct CellAmount {
  int64_t cents = 0;
  bool exponent = false;
};

// Minus the debit when its trimmed cell is not empty, else the credit; nullopt when both are empty.
Result<std::optional<CellAmount>> readDebitOrCredit(const Row& row, const GenericColumns& columns) {
  auto debitCell = row.cell(columns.debit);
  if (!debitCell) return std::unexpected(debitCell.error());
  auto creditCell = row.cell(columns.credit);
  if (!creditCell) return std::unexpected(creditCell.error());
  std::string_view debit = util::trimSpace(*debitCell);
  std::string_view credit = util::trimSpace(*creditCell);
  if (!debit.empty()) {
    auto cents = readDollars(debit, "debit");
    if (!cents) return std::unexpected(cents.error());
    return CellAmount{-*cents, writtenWithExponent(debit)};
  }
  if (credit.empty()) return std::nullopt;
  auto cents = readDollars(credit, "credit");
  if (!cents) return std::unexpected(cents.error());
  return CellAmount{*cents, writtenWithExponent(credit)};
}

// Only debit-and-credit mode can yield nullopt; amount mode yields either a value or the error
// from reading the cell.
Result<std::optional<CellAmount>> readGenericAmount(const Row& row, const GenericColumns& columns) {
  if (!columns.amount) return readDebitOrCredit(row, columns);
  auto cents = row.dollars(*columns.amount, "amount");
  if (!cents) return std::unexpected(cents.error());
  return CellAmount{*cents, row.exponent(*columns.amount)};
}

// The date is read first, so a row later skipped for empty debit and credit still fails on a bad
// date. The description is read only for rows that are kept.
Result<std::optional<ParsedTransaction>> readGenericRow(const Row& row,
                                                        const GenericColumns& columns,
                                                        DateOrder order) {
  auto date = row.date(columns.date, order);
  if (!date) return std::unexpected(date.error());
  auto amount = readGenericAmount(row, columns);
  if (!amount) return std::unexpected(amount.error());
  if (!*amount) return std::nullopt;
  auto description = row.text(columns.description);
  if (!description) return std::unexpected(description.error());
  return ParsedTransaction{.date = std::move(*date),
                           .description = std::move(*description),
                           .amount = (*amount)->cents,
                           .exponent = (*amount)->exponent};
}

// Reads every row in `order`.
auto rowReader(DateOrder order) {
  // Captures the order by value, so the returned reader does not depend on the caller's variable.
  return [order](const Row& row, const GenericColumns& columns) {
    return readGenericRow(row, columns, order);
  };
}

// What the slashed dates seen so far say: whether there were any, and which fields exceed 12.
struct SlashedDateEvidence {
  bool seen = false;
  bool firstOver12 = false;
  bool secondOver12 = false;

  // Cells without slashed fields leave the evidence unchanged. The flags only ever turn on, so one
  // decisive cell settles its side for all later cells.
  void add(std::string_view cell) {
    auto fields = slashedFields(cell);
    if (!fields) return;
    seen = true;
    firstOver12 = firstOver12 || fields->first > 12;
    secondOver12 = secondOver12 || fields->second > 12;
  }

  // For example, "25/01/2024" alone sets firstOver12 and gives day first. "01/02/2024" alone sets
  // neither flag and gives month first, ambiguous. Cells that set both flags also give month
  // first, ambiguous.
  DateOrderGuess guess() const {
    if (firstOver12 != secondOver12)
      return {firstOver12 ? DateOrder::kDayFirst : DateOrder::kMonthFirst, false};
    return {DateOrder::kMonthFirst, seen};
  }
};

}  // namespace

// Returns the default guess, month first and not ambiguous, when the header or the named column is
// missing.
DateOrderGuess GuessDateOrder(std::string_view content, const std::string& dateCol) {
  CsvReader reader(content);
  auto header = readHeader(reader);
  if (!header) return {};
  auto column = HeaderIndex(*header).find(dateCol);
  if (!column) return {};
  SlashedDateEvidence evidence;
  // A record the reader cannot read ends the guess; the parse reports it.
  for (auto record = reader.next(); record && *record; record = reader.next()) {
    const auto& fields = (**record).fields;
    // Records too short to reach the date column are passed over rather than ending the scan.
    if (column->index < fields.size()) evidence.add(fields[column->index]);
  }
  return evidence.guess();
}

Result<std::vector<std::string>> ReadHeaders(std::string_view content) {
  CsvReader reader(content);
  return readHeader(reader);
}

// The set holds views into `headers`, so those strings must live through the call; firstPresent
// copies the chosen name into the result. Duplicate header names collapse into one entry.
ColumnMapping DetectMapping(std::span<const std::string> headers) {
  std::unordered_set<std::string_view> present;
  for (const auto& name : headers) present.insert(util::trimSpace(name));
  return ColumnMapping{
      .dateCol = firstPresent(present, kDateNames),
      .descriptionCol = firstPresent(present, kDescriptionNames),
      .amountCol = firstPresent(present, kAmountNames),
      .debitCol = firstPresent(present, kDebitNames),
      .creditCol = firstPresent(present, kCreditNames),
  };
}

Result<std::vector<ParsedTransaction>> ParseGeneric(std::string_view content, DateOrder order) {
  return parseTable(content, detectedColumns, rowReader(order));
}

Result<std::vector<ParsedTransaction>> ParseGenericMapped(std::string_view content,
                                                          const ColumnMapping& mapping,
                                                          DateOrder order) {
  // The reference to `mapping` is used only during the parseTable call below.
  auto columnsOf = [&](const std::vector<std::string>& names) {
    return mappedColumns(names, mapping);
  };
  return parseTable(content, columnsOf, rowReader(order));
}

}  // namespace tallyfox::csvparse
