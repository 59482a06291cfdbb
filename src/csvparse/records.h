// The records the statement parsers produce: one parsed row, and a generic file's column names.
#pragma once

#include <cstdint>
#include <string>

namespace tallyfox::csvparse {

// One statement row. `Amount` is the movement on the imported account in cents: positive is
// debited to that account (money in for a bank account), negative credited. For a payout row it
// is the net amount; `Gross`, `Fee` and `Category` are set for payout rows only.
struct ParsedTransaction {
  std::string Date;         // YYYY-MM-DD
  std::string Description;  // trimmed
  int64_t Amount = 0;
  int64_t Gross = 0;
  int64_t Fee = 0;
  std::string Category;  // trimmed

  bool operator==(const ParsedTransaction&) const = default;
};

// Header names (trimmed, as written in the file) of a generic statement's columns; an empty name
// means the field is not mapped.
struct ColumnMapping {
  std::string DateCol;
  std::string DescCol;
  std::string AmountCol;
  std::string DebitCol;
  std::string CreditCol;

  bool operator==(const ColumnMapping&) const = default;
};

}  // namespace tallyfox::csvparse
