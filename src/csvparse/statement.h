// One way in for every statement format: the format code chooses the parser.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "csvparse/records.h"
#include "csvparse/values.h"
#include "util/result.h"

namespace tallyfox::csvparse {

// What the uploader chose beside the file; each format reads only its own choices.
struct StatementOptions {
  // The generic format's columns, used when the date and description columns are both
  // named; otherwise the columns are guessed from the header.
  ColumnMapping mapping;
  // The generic format's date order; unset, it is guessed from the file's dates. The other
  // formats always read month first.
  std::optional<DateOrder> dateOrder;
  // The 0-based statement of a bank download to read.
  int64_t statement = 0;
};

// The date order a `date_format` code chooses: "mdy", "dmy" or "ymd"; "auto" and the empty
// code leave it to the file (unset). Fails "invalid date_format: <code>" for any other code.
Result<std::optional<DateOrder>> parseDateFormat(std::string_view code);

// The statement `bytes` read by the parser the format code names ("chase_checking",
// "chase_credit", "stripe_payout", "generic" or "ofx"), or that parser's error; nullopt when
// `format` names no parser.
std::optional<Result<ParsedStatement>> parseStatement(std::string_view format,
                                                      std::string_view bytes,
                                                      const StatementOptions& options);

// Whether `parsed` holds the chosen statement: always for a file with no statement list.
bool hasStatement(const ParsedStatement& parsed, int64_t index);

// The account's balance before the statement's first movement, raw cents as the statement signs
// it: the earliest-dated row's balance minus its amount. Of several rows on that date the
// earliest movement is the last in file order when the file runs newest first (its first date
// is after its last), else the first. Nullopt unless every row states a balance.
std::optional<int64_t> openingBalance(std::span<const ParsedTransaction> rows);

}  // namespace tallyfox::csvparse
