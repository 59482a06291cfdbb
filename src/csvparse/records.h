// The records the statement parsers produce: one parsed row, and a generic file's column names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tallyfox::csvparse {

// One statement row. `amount` is the movement on the imported account in cents: positive is
// debited to that account (money in for a bank account), negative credited. For a payout row it
// is the net amount; `gross`, `fee`, `category` and `currency` are set for payout rows only.
struct ParsedTransaction {
  std::string date;         // YYYY-MM-DD
  std::string description;  // trimmed
  int64_t amount = 0;
  int64_t gross = 0;
  int64_t fee = 0;
  std::string category;  // trimmed
  std::string currency;  // lower case; empty when the file has no currency column

  bool operator==(const ParsedTransaction&) const = default;
};

// The rows of one statement file, and what the parse learned about the file as a whole.
struct ParsedStatement {
  std::vector<ParsedTransaction> rows;
  // The file's slashed dates fit both month-first and day-first order (or neither decides);
  // they were read month first and the user should choose.
  bool dateOrderAmbiguous = false;
};

// Header names (trimmed, as written in the file) of a generic statement's columns; an empty name
// means the field is not mapped.
struct ColumnMapping {
  std::string dateCol;
  std::string descriptionCol;
  std::string amountCol;
  std::string debitCol;
  std::string creditCol;

  bool operator==(const ColumnMapping&) const = default;
};

}  // namespace tallyfox::csvparse
