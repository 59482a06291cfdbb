// The generic statement format: any bank CSV with a date, a description and either one amount
// column or a debit and a credit column; also the header reading and column guess the client shows.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "csvparse/records.h"
#include "util/result.h"

namespace tallyfox::csvparse {

// The header cells, each trimmed, in column order; "reading header: <cause>" on failure
// ("reading header: EOF" for an empty file).
Result<std::vector<std::string>> ReadHeaders(std::string_view content);

// A first guess at the columns: for each field the first of its candidate names (exact, case
// included) present among the trimmed `headers`; a field with none stays empty. Never fails.
ColumnMapping DetectMapping(std::span<const std::string> headers);

// Rows read through the detected mapping: amount mode when an amount column was found, else
// debit-and-credit mode. Fails "missing date column", "missing description column" or "missing
// amount column" when the guess lacks one.
Result<std::vector<ParsedTransaction>> ParseGeneric(std::string_view content);

// Rows read through the header names in `mapping`, compared exactly as given with the trimmed
// header cells. Debit-and-credit mode when `AmountCol` is empty and both `DebitCol` and `CreditCol`
// are set; otherwise `AmountCol` is required and amount mode ignores the debit and credit names.
//
// In both modes a row gives its date, its amount (as written in amount mode; in debit-and-credit
// mode minus the debit when the debit cell is not empty, else the credit), and its description.
// A debit-and-credit row with both cells empty is left out once its date has been read.
Result<std::vector<ParsedTransaction>> ParseGenericMapped(std::string_view content,
                                                          const ColumnMapping& mapping);

}  // namespace tallyfox::csvparse
