// The records the statement parsers produce: one parsed row, and a generic file's column names.
#pragma once

#include <cstdint>
#include <string>

namespace tallyfox::csvparse {

// One statement row. `amount` is the movement on the imported account in cents: positive is
// debited to that account (money in for a bank account), negative credited. For a payout row it
// is the net amount; `gross`, `fee` and `category` are set for payout rows only.
struct ParsedTransaction {
  std::string date;         // YYYY-MM-DD
  std::string description;  // trimmed
  int64_t amount = 0;
  int64_t gross = 0;
  int64_t fee = 0;
  std::string category;  // trimmed

  bool operator==(const ParsedTransaction&) const = default;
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
