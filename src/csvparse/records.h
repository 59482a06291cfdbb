// The records the statement parsers produce: one parsed row, and a generic file's column names.
#pragma once

#include <cstdint>
#include <optional>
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
  std::string fitid;     // a download's transaction id; empty for other formats
  // An amount cell of the row was written with an exponent ("1.5E+3"): read as written, but a
  // sign that a spreadsheet rewrote the figure.
  bool exponent = false;
  // The account's balance after the row, raw cents as the statement writes it; unset when the
  // format has no running balance or the row's cell is empty or unreadable.
  std::optional<int64_t> balance;

  bool operator==(const ParsedTransaction&) const = default;
};

// The balance a statement states: raw cents as written (debit minus credit), and its date.
struct LedgerBalance {
  int64_t amount = 0;
  std::string date;  // YYYY-MM-DD

  bool operator==(const LedgerBalance&) const = default;
};

// One statement of a bank download, as the user chooses among them.
struct StatementSummary {
  int64_t index = 0;     // 0-based, in the file
  std::string type;      // "bank" or "credit_card"
  std::string account;   // "…" and the last 4 characters of the account id
  std::string currency;  // as the file writes it; empty when absent
  int64_t rows = 0;

  bool operator==(const StatementSummary&) const = default;
};

// The rows of one statement file, and what the parse learned about the file as a whole.
struct ParsedStatement {
  std::vector<ParsedTransaction> rows;
  // The file's slashed dates fit both month-first and day-first order (or neither decides);
  // they were read month first and the user should choose.
  bool dateOrderAmbiguous = false;
  // A bank download's statements, every one; empty for other formats. `rows` are the chosen
  // statement's, none when the file has no statement of the chosen index.
  std::vector<StatementSummary> statements;
  std::optional<LedgerBalance> ledgerBalance;  // the chosen statement's, when it states one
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
