// Journal entries and their lines: reading, posting, editing, reversing, deleting.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "model/journal.h"
#include "model/pagination.h"
#include "store/refusal.h"
#include "util/result.h"

namespace tallyfox::store {

// The row of a new entry.
struct EntryHeader {
  std::string date;
  std::string memo;
  std::string source = model::kSourceManual;
  std::optional<int64_t> refEntryId;
};

// The columns of a journal line as journalLineFromRow reads them, for a SELECT over the line
// `jl` with its account joined as `a`.
inline constexpr const char* kJournalLineColumns =
    "jl.id, jl.entry_id, jl.account_id, COALESCE(a.name, ''), COALESCE(a.code, ''), jl.debit, "
    "jl.credit, jl.memo, jl.recon_status";

model::JournalLine journalLineFromRow(const db::Statement& row);

// What createInTransaction wrote: the entry id and the line ids in the order given.
struct CreatedEntry {
  int64_t entryId = 0;
  std::vector<int64_t> lineIds;
};

// Which entries a list shows: dates inclusive (text), and entries with a line on the
// account when accountId > 0. Newest first.
struct JournalQuery {
  std::string from;
  std::string to;
  int64_t accountId = 0;
  model::PageRequest page;
};

struct JournalPage {
  std::vector<model::JournalEntry> entries;
  int64_t total = 0;  // matching entries before paging
};

// Journal entries of one book. Every stored entry balances: the public writers test it
// inside one transaction and roll everything back on any failure. Thread-safe; borrows
// the book handle.
class JournalStore {
 public:
  explicit JournalStore(std::shared_ptr<db::Database> db) : db_(std::move(db)) {}

  Result<JournalPage> List(const JournalQuery& query) const;
  // nullopt when no entry has the id.
  Result<std::optional<model::JournalEntry>> Get(int64_t id) const;
  // Posts a manual entry after the balance rules; fails with the first broken rule's
  // message or the database's text, writing nothing.
  Result<model::JournalEntry> Create(const model::CreateJournalEntryRequest& request) const;
  // Sets the present date and memo and the listed lines' amounts in one transaction;
  // nullopt only when nothing was asked and no entry has the id.
  Result<std::optional<model::JournalEntry>> Update(
      int64_t id, const model::UpdateJournalEntryRequest& request) const;
  // Posts a "reversal" entry with every line's sides swapped, dated like the original. An
  // entry is reversed at most once: a reversal, or an entry a reversal already refers to, is a
  // conflict.
  Result<Checked<model::JournalEntry>> Reverse(int64_t id) const;
  // Deletes the entry and its lines, clearing the line link of every import record that points
  // at one of them (a paired entry carries the records of both statements); refused when a
  // line is reconciled, and a conflict while a reversal refers to the entry.
  Result<Checked<void>> Delete(int64_t id) const;
  // Moves one line to an active, postable account; nothing else of the line changes.
  Status UpdateLineAccount(int64_t lineId, int64_t accountId) const;

  // Building blocks for writers that run inside their own transaction on `conn` (import,
  // categorization). They validate nothing; the caller checks balance and accounts.

  // Inserts the entry row, then each line in order (status "uncleared").
  static Result<CreatedEntry> createInTransaction(
      db::Connection& conn, const EntryHeader& header,
      std::span<const model::CreateJournalLineRequest> lines);
  // Inserts one line of entry `entryId`; returns its id.
  static Result<int64_t> insertLineInTransaction(db::Connection& conn, int64_t entryId,
                                                 const model::CreateJournalLineRequest& line);
  // Succeeds when the debits of the entry's stored lines equal its credits; else fails with
  // "<refusal>: debits=<sum> credits=<sum>".
  static Status checkBalancedInTransaction(db::Connection& conn, int64_t entryId,
                                           std::string_view refusal);
  // Moves one line to `accountId`; its amount, side, memo and status stay.
  static Status moveLineInTransaction(db::Connection& conn, int64_t lineId, int64_t accountId);
  // Deletes the entry's lines, then the entry.
  static Status deleteEntryInTransaction(db::Connection& conn, int64_t entryId);
  // The entry with its lines (account name and code filled); nullopt when absent.
  static Result<std::optional<model::JournalEntry>> readEntry(db::Connection& conn, int64_t id);
  // One line with its account's name and code; nullopt when absent.
  static Result<std::optional<model::JournalLine>> readLine(db::Connection& conn, int64_t lineId);

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace tallyfox::store
