// Statement imports of one book: the row hash, duplicate lookup, the preview and the commit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "csvparse/records.h"
#include "db/database.h"
#include "model/import.h"
#include "store/import_preview.h"
#include "store/in_list.h"
#include "store/refusal.h"
#include "store/rule_store.h"
#include "util/result.h"

namespace tallyfox::store {

// The row hash books keep in `import_hashes.line_hash`: SHA-256 of
// "<account id>|<date>|<trimmed description>|<amount in cents>" as 64 lowercase hex digits.
// Stored hashes depend on every byte of this layout, so it never changes.
std::string computeHash(int64_t accountId, std::string_view date, std::string_view description,
                        int64_t amount);

// Imports of one book, with the book's rules for suggestions. Holds only shared handles, so
// any thread may call it.
class ImportStore {
 public:
  ImportStore(std::shared_ptr<db::Database> db, std::shared_ptr<const RuleStore> rules,
              size_t hashBatchSize = kInListBatch)
      : db_(std::move(db)), rules_(std::move(rules)), hashBatchSize_(hashBatchSize) {}

  // The hashes among `hashes` that earlier imports recorded.
  Result<std::unordered_set<std::string>> CheckDuplicates(
      std::span<const std::string> hashes) const;

  // One preview row per parsed row of a `format` file, in order: its hash for `accountId`,
  // whether an earlier import recorded it (by hash, or by download transaction id among the
  // imports into `accountId`), and a suggestion from an exact or vendor-key rule
  // (duplicates too) or, for other rows, from fuzzy matching. Fails only when the duplicate
  // lookup or the transfer lookup fails; a failed rule lookup just leaves its suggestions out.
  // Rows that are neither duplicates nor payout rows with a fee are matched, in file order,
  // with the other halves of transfers (TransferFinder), found by one query over the rows'
  // date window. The parsed rows move in and become preview rows one at a time as the answer
  // is written.
  Result<PreviewRows> Preview(int64_t accountId, std::string_view format,
                              std::vector<csvparse::ParsedTransaction> rows) const;

  // The mapping the last generic commit of the header row `headers` saved; nullopt when none
  // was saved, or the stored text is not one.
  Result<std::optional<model::SavedMapping>> FindSavedMapping(
      std::span<const std::string> headers) const;

  // Writes the rows not skipped in one transaction: the `imports` record, one "import" entry
  // per row, the row's hash (kept as first recorded when an earlier row has it) and, when
  // rows were written, the range of their entries (recordImportEntries). A row
  // without a chosen category takes the account of its matching single rule, else the
  // shares of its matching split rule, else the uncategorized account; `noAutoRule` rows
  // take no rule. A rule whose account is gone, inactive or a placeholder, or whose
  // percents are negative or above the whole in total, is passed over. The rules used
  // gain their hits after the commit, failures ignored. Any failure writes nothing: an
  // imported, contra or payout fee account that does not exist ("account %d not found"), or a
  // payout row whose lines
  // would not balance (named in the message). Before anything is written, every row not
  // skipped is checked: "row %d (%s %q): amount is zero" ("gross is zero" for a payout row),
  // and, unless the request allows it, the currency warning for a row in another currency.
  // A row naming `pair_line_id` writes no entry: that line moves to the imported account and
  // records the row's hash (readPairedLines refuses, as a conflict, a line that no longer
  // pairs); afterwards each paired entry's memo learns a single rule to the imported account.
  // A download ("ofx") is recorded as "generic"; the download transaction ids of the rows
  // posted are kept in the same transaction (recordImportFitids; an id with a line break
  // fails "row %d (%s %q): fitid contains a line break" before anything is written) and the
  // answer shows the format "ofx" when there were any. A generic commit's `mapping` is saved
  // for its header row in the same transaction. Once committed, each row posted with `learn`
  // and a chosen category other than the uncategorized account teaches its description a
  // single rule to that category (UpsertFromCategorize, in row order, the last choice for a
  // memo winning); a failure there is logged and never undoes the import.
  Result<Checked<model::Import>> Commit(const model::ImportCommitRequest& request) const;

 private:
  // The download transaction ids earlier imports into `accountId` posted; none are read when
  // no row has one.
  Result<std::unordered_set<std::string>> seenFitids(
      int64_t accountId, std::span<const csvparse::ParsedTransaction> rows) const;
  // The transfer halves for the rows of `preview` that may pair.
  Result<TransferFinder> findTransfers(int64_t accountId, const PreviewRows& preview) const;

  std::shared_ptr<db::Database> db_;
  std::shared_ptr<const RuleStore> rules_;
  size_t hashBatchSize_;
};

}  // namespace tallyfox::store
