// API records of the statement import: the header answer, the preview rows, the commit and the
// list of past imports.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csvparse/records.h"
#include "util/result.h"

namespace tallyfox::model {

// The columns, date format and account of the last commit of one header row, offered when a
// file with the same header row comes again.
struct SavedMapping {
  int64_t accountId = 0;
  csvparse::ColumnMapping mapping;
  std::string dateFormat;

  bool operator==(const SavedMapping&) const = default;
};

// The mapping a generic commit carries: the header row it was made for and its choices.
struct CommitMapping {
  std::vector<std::string> headers;
  csvparse::ColumnMapping mapping;
  std::string dateFormat;
};

// The generic format's header cells, the proposed column mapping, whether the proposed
// date column's slashed dates leave their order open, and the mapping saved for this header row.
struct ImportHeadersResponse {
  std::vector<std::string> headers;
  csvparse::ColumnMapping mapping;
  bool dateOrderAmbiguous = false;
  std::optional<SavedMapping> savedMapping;
};

// The currency every book is kept in, as statement files write it.
inline constexpr std::string_view kBookCurrency = "usd";

// Whether a row's currency code (any letter case; empty when the file names none) is the book's.
bool isBookCurrency(std::string_view currency);

// "amounts are in CHF; this book is kept in US dollars" for a currency that is not the book's.
std::string currencyWarning(std::string_view currency);

// What a preview row warns about its amount, both signs of a figure a spreadsheet may have
// mangled: "amount written in scientific notation" when a cell had an exponent, else "amount
// over $1,000,000,000" beyond that many dollars either way; empty when neither applies.
std::string amountWarning(int64_t amount, bool exponent);

// The other half of a transfer a preview row completes: a line of an entry already in the book,
// written when the other account's statement was imported (or entered by hand).
struct ImportTransfer {
  int64_t entryId = 0;
  int64_t lineId = 0;     // the line the commit moves; with `recorded`, the line already there
  int64_t accountId = 0;  // the other account
  std::string accountName;
  std::string date;        // the entry's
  std::string memo;        // the entry's
  std::string confidence;  // kTransferHigh or kTransferPossible
  bool recorded = false;   // the transfer is in the book already: committing would count it twice

  bool operator==(const ImportTransfer&) const = default;
};

inline constexpr const char* kTransferHigh = "high";
inline constexpr const char* kTransferPossible = "possible";

// One parsed statement row as the preview shows it, with its hash, duplicate flag, at
// most one kind of suggestion (a rule's, else a fuzzy one) and the transfer it completes.
struct ImportPreviewRow {
  std::string date;
  std::string description;
  int64_t amount = 0;
  std::string hash;
  bool duplicate = false;
  int64_t gross = 0;
  int64_t fee = 0;
  std::string category;
  std::optional<int64_t> autoAccountId;
  std::string autoCategory;  // the rule account's name, or "Auto-split"
  bool autoSplit = false;
  std::optional<int64_t> fuzzyAccountId;
  std::string fuzzyCategory;
  double fuzzyScore = 0;
  std::string currency;  // payout rows: lower case, as parsed
  std::string warning;   // amountWarning; empty when none
  std::optional<ImportTransfer> transfer;
  std::string fitid;  // bank download rows only

  bool operator==(const ImportPreviewRow&) const = default;
};

// The preview answer: the rows, and what the user must know about the file before committing.
// Each row is made as it is written (`rowAt(i)` for i below `rowCount`, in order), so a large
// statement never stands whole as preview rows.
struct ImportPreviewResponse {
  size_t rowCount = 0;
  std::function<ImportPreviewRow(size_t)> rowAt;
  bool dateOrderAmbiguous = false;
  std::string currencyWarning;            // empty when every row is in the book's currency
  std::optional<int64_t> openingBalance;  // csvparse::openingBalance of the file's rows
  std::vector<csvparse::StatementSummary> statements;  // bank downloads only
  std::optional<csvparse::LedgerBalance> statementBalance;
};

// What a preview row shows for a matching split rule.
inline constexpr const char* kAutoSplitCategory = "Auto-split";

nlohmann::ordered_json toJSON(const csvparse::ColumnMapping& mapping);
// {"account_id", "date_col", "desc_col", "amount_col", "debit_col", "credit_col", "date_format"}
nlohmann::ordered_json toJSON(const SavedMapping& saved);
// The saved mapping stored as toJSON wrote it; nullopt for any other text.
std::optional<SavedMapping> parseSavedMapping(std::string_view stored);
nlohmann::ordered_json toJSON(const ImportHeadersResponse& response);
// One reviewed row sent to the commit. Amounts in cents; for a payout row `amount` is the net
// and `gross` and `fee` are set.
struct ImportCommitRow {
  std::string date;
  std::string description;
  int64_t amount = 0;
  std::string hash;                        // the preview's row hash, stored as sent
  std::optional<int64_t> contraAccountId;  // the chosen category; absent or 0: none
  bool skip = false;                       // true leaves the row out entirely
  int64_t gross = 0;
  int64_t fee = 0;
  bool noAutoRule = false;            // true keeps rules off the row
  std::string currency;               // echoed from the preview; empty when it showed none
  std::optional<int64_t> pairLineId;  // the transfer's line to move here instead of a new entry
  std::string fitid;                  // echoed from a bank download's preview; empty when none
  bool learn = false;  // the user chose the category: its memo learns a rule after the commit
};

// POST /imports/commit: the reviewed rows of one statement file.
struct ImportCommitRequest {
  std::string format;
  int64_t accountId = 0;  // the imported account
  std::string filename;
  std::vector<ImportCommitRow> rows;
  std::optional<int64_t> feeAccountId;   // payout fees; absent or 0: the uncategorized account
  bool allowCurrency = false;            // the user accepts rows in another currency as dollars
  std::optional<CommitMapping> mapping;  // a generic file's columns, remembered for next time
};

// A bank download is committed under this format code and recorded as generic.
inline constexpr std::string_view kDownloadFormat = "ofx";

// One stored import, with the number of rows a rule placed.
struct Import {
  int64_t id = 0;
  std::string filename;
  int64_t accountId = 0;
  std::string format;
  int64_t rowCount = 0;    // rows not skipped
  std::string importedAt;  // YYYY-MM-DD HH:MM:SS, UTC, as the database wrote it
  int64_t autoCategorized = 0;
  int64_t transfersPaired = 0;  // rows that completed an entry already in the book

  bool operator==(const Import&) const = default;
};

// One past import as the list of imports shows it: what it wrote, and what of that the book
// still holds.
struct ImportListItem {
  int64_t id = 0;
  std::string filename;
  int64_t accountId = 0;
  std::string accountName;  // empty when the account is gone
  std::string format;
  int64_t rowCount = 0;
  std::string importedAt;       // as the database wrote it
  int64_t entries = 0;          // its journal entries still in the book
  int64_t reconciledLines = 0;  // reconciled lines of those entries
  bool oldCardSign = false;     // a card import made while card amounts were read negated

  bool operator==(const ImportListItem&) const = default;
};

// Decodes the commit body; fails with "invalid JSON".
Result<ImportCommitRequest> parseImportCommitRequest(std::string_view body);

// A row's JSON leaves out gross, fee and category when zero or empty, every suggestion key
// that is unset, false, empty or zero, the currency when empty or the book's, the warning
// when empty, the transfer when there is none ("recorded" only when true), and the fitid when
// empty.
nlohmann::ordered_json toJSON(const ImportPreviewRow& row);
nlohmann::ordered_json toJSON(const ImportTransfer& transfer);
nlohmann::ordered_json toJSON(const csvparse::StatementSummary& statement);
// {"rows": [...], "date_order_ambiguous": ..., "currency_warning": ..., "opening_balance": ...,
// "statements": [...], "statement_balance": ..., "statement_date": ...}: the currency warning
// left out when empty, the opening balance when unset, the statements when there are none, the
// balance and its date without one; encoded row by row into
// `emit` (which returns false to stop): a statement's answer never stands whole, as a JSON tree or
// as text.
void encodePreview(const ImportPreviewResponse& response,
                   const std::function<bool(std::string_view)>& emit);
nlohmann::ordered_json toJSON(const Import& stored);
// The list item's keys in order, then "old_card_sign": true, left out for other imports.
nlohmann::ordered_json toJSON(const ImportListItem& item);
// The imports in order, [] when there are none.
nlohmann::ordered_json toJSON(const std::vector<ImportListItem>& items);

}  // namespace tallyfox::model
