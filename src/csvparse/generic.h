// The generic statement format: any bank CSV with a date, a description and either one amount
// column or a debit and a credit column; also the header reading and column guess the client shows.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "csvparse/records.h"
#include "csvparse/values.h"
#include "util/result.h"

namespace tallyfox::csvparse {

// The header cells, each trimmed, in column order; "reading header: <cause>" on failure
// ("reading header: EOF" for an empty file).
Result<std::vector<std::string>> ReadHeaders(std::string_view content);

// A first guess at the columns: for each field the first of its candidate names (exact, case
// included) present among the trimmed `headers`; a field with none stays empty. Never fails.
ColumnMapping DetectMapping(std::span<const std::string> headers);

// What the slashed dates (D/M/YYYY-shaped cells) of one column say about their order: day first
// when some first field exceeds 12, month first when some second field does; when both or
// neither decide, month first and ambiguous. A column without slashed dates (ISO dates only,
// or no rows) leaves nothing to misread: month first, not ambiguous.
struct DateOrderGuess {
  DateOrder order = DateOrder::kMonthFirst;
  bool ambiguous = false;
};
// The guess for the column named `dateCol` (the later of two equal names, as the parse reads);
// not ambiguous when the header cannot be read or has no such column, as the parse then fails.
DateOrderGuess GuessDateOrder(std::string_view content, const std::string& dateCol);

// Rows read through the detected mapping: amount mode when an amount column was found, else
// debit-and-credit mode. Fails "missing date column", "missing description column" or "missing
// amount column" when the guess lacks one.
Result<std::vector<ParsedTransaction>> ParseGeneric(std::string_view content,
                                                    DateOrder order = DateOrder::kMonthFirst);

// Rows read through the header names in `mapping`, compared exactly as given with the trimmed
// header cells. Debit-and-credit mode when `AmountCol` is empty and both `DebitCol` and `CreditCol`
// are set; otherwise `AmountCol` is required and amount mode ignores the debit and credit names.
//
// In both modes a row gives its date, its amount (as written in amount mode; in debit-and-credit
// mode minus the debit when the debit cell is not empty, else the credit), and its description.
// A debit-and-credit row with both cells empty is left out once its date has been read.
Result<std::vector<ParsedTransaction>> ParseGenericMapped(std::string_view content,
                                                          const ColumnMapping& mapping,
                                                          DateOrder order = DateOrder::kMonthFirst);

}  // namespace tallyfox::csvparse
