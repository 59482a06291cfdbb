#include "store/import_history.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <ranges>
#include <string>
#include <utility>

#include "model/account.h"
#include "store/journal_store.h"
#include "store/query.h"
#include "store/sql_parts.h"

namespace tallyfox::store {
namespace {

// Settings key "import_entries:<import id>", value "<first entry id>-<last entry id>".
constexpr const char* kEntriesKeyPrefix = "import_entries:";
// Settings key "ofx_fitids:<import id>", value the download transaction ids one per line.
constexpr const char* kFitidsKeyPrefix = "ofx_fitids:";
// Card imports up to this import id were made while card amounts were read negated.
constexpr const char* kOldCardSignKey = "chase_credit_old_sign_through_import";

// The two ids of an entry range value, read the same way by the list and the undo.
const std::string kRangeColumns =
    "CAST(substr(value, 1, instr(value, '-') - 1) AS INTEGER), "
    "CAST(substr(value, instr(value, '-') + 1) AS INTEGER)";

constexpr const char* kRecordRange = "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)";

// One pass over the imports: each import's entries are found by its range, else by its hash
// records, and counted with their reconciled lines in one grouped step. Range keys sort between
// "import_entries:" and "import_entries;" (';' follows ':'), so the key index finds them; the
// import id starts at character 16, after the prefix's 15.
const std::string kSelectImports =
    "WITH ranged (import_id, first_id, last_id) AS ("
    "SELECT CAST(substr(key, 16) AS INTEGER), " +
    kRangeColumns +
    " FROM settings WHERE key > 'import_entries:' AND key < 'import_entries;'), "
    "held (import_id, entry_id) AS ("
    "SELECT r.import_id, je.id FROM ranged r "
    "JOIN journal_entries je ON je.id BETWEEN r.first_id AND r.last_id "
    "WHERE je.source = 'import' "
    "UNION ALL "
    "SELECT h.import_id, jl.entry_id FROM import_hashes h "
    "JOIN journal_lines jl ON jl.id = h.journal_line_id "
    "JOIN journal_entries je ON je.id = jl.entry_id "
    "WHERE je.source = 'import' AND h.import_id NOT IN (SELECT import_id FROM ranged)), "
    "counted (import_id, entries, reconciled) AS ("
    "SELECT import_id, COUNT(*), SUM((SELECT COUNT(*) FROM journal_lines jl "
    "WHERE jl.entry_id = held.entry_id AND jl.recon_status = 'reconciled')) "
    "FROM held GROUP BY import_id) "
    "SELECT i.id, i.filename, i.account_id, COALESCE(a.name, ''), "
    "CASE WHEN EXISTS (SELECT 1 FROM settings WHERE key = 'ofx_fitids:' || i.id) "
    "THEN 'ofx' ELSE i.format END, i.row_count, "
    "i.imported_at, COALESCE(c.entries, 0), COALESCE(c.reconciled, 0), "
    "i.format = 'chase_credit' AND i.id <= COALESCE((SELECT CAST(value AS INTEGER) "
    "FROM settings WHERE key = ? AND value <> ''), 0) "
    "FROM imports i LEFT JOIN accounts a ON a.id = i.account_id "
    "LEFT JOIN counted c ON c.import_id = i.id "
    "ORDER BY i.imported_at DESC, i.id DESC";

constexpr const char* kSelectAccountFitids =
    "SELECT s.value FROM imports i JOIN settings s ON s.key = 'ofx_fitids:' || i.id "
    "WHERE i.account_id = ?";

constexpr const char* kSelectImportId = "SELECT id FROM imports WHERE id = ?";
const std::string kSelectRange = "SELECT " + kRangeColumns + " FROM settings WHERE key = ?";

// The import's entries, as the body of the common table "undone (entry_id)": its range, or
// for an import without one, the entries its hash records point at.
constexpr const char* kRangeEntries =
    "SELECT id FROM journal_entries WHERE id BETWEEN ? AND ? AND source = 'import'";
constexpr const char* kLinkedEntries =
    "SELECT jl.entry_id FROM import_hashes h JOIN journal_lines jl ON jl.id = h.journal_line_id "
    "JOIN journal_entries je ON je.id = jl.entry_id WHERE h.import_id = ? AND je.source = 'import'";

constexpr const char* kSelectUndone = "SELECT entry_id FROM undone ORDER BY entry_id";
constexpr const char* kCountReconciled =
    "SELECT COUNT(*) FROM journal_lines WHERE recon_status = 'reconciled' "
    "AND entry_id IN (SELECT entry_id FROM undone)";
constexpr const char* kSelectFirstReversal =
    "SELECT ref_entry_id, MIN(id) FROM journal_entries "
    "WHERE ref_entry_id IN (SELECT entry_id FROM undone) "
    "GROUP BY ref_entry_id ORDER BY ref_entry_id LIMIT 1";

// The lowest entry of the import that completed a transfer of another import, with the lowest
// such import: the other import moved a line into it or merged its own entry into it.
constexpr const char* kSelectFirstPairing =
    "SELECT jl.entry_id, MIN(h.import_id) FROM journal_lines jl "
    "JOIN import_hashes h ON h.journal_line_id = jl.id "
    "WHERE jl.entry_id IN (SELECT entry_id FROM undone) AND h.import_id <> ? "
    "GROUP BY jl.entry_id ORDER BY jl.entry_id LIMIT 1";
// Lines the import's records point at outside its own entries are the transfer halves it
// completed; they go back to the uncategorized account, and their entries stay.
constexpr const char* kUnpairLines =
    "UPDATE journal_lines SET account_id = (SELECT id FROM accounts WHERE code = ?) "
    "WHERE id IN (SELECT h.journal_line_id FROM import_hashes h "
    "JOIN journal_lines jl ON jl.id = h.journal_line_id "
    "WHERE h.import_id = ? AND jl.entry_id NOT IN (SELECT entry_id FROM undone))";
constexpr const char* kDeleteHashes = "DELETE FROM import_hashes WHERE import_id = ?";
constexpr const char* kDeleteSetting = "DELETE FROM settings WHERE key = ?";
constexpr const char* kDeleteImport = "DELETE FROM imports WHERE id = ?";

std::string entriesKey(int64_t importId) {
  return fmt::format("{}{}", kEntriesKeyPrefix, importId);
}

std::string fitidsKey(int64_t importId) { return fmt::format("{}{}", kFitidsKeyPrefix, importId); }

model::ImportListItem listItemFromRow(const db::Statement& row) {
  return {.id = row.int64(0),
          .filename = row.text(1),
          .accountId = row.int64(2),
          .accountName = row.text(3),
          .format = row.text(4),
          .rowCount = row.int64(5),
          .importedAt = row.text(6),
          .entries = row.int64(7),
          .reconciledLines = row.int64(8),
          .oldCardSign = row.int64(9) != 0};
}

// `tail` run over the common table "undone" of the import's entries.
std::string overUndone(const SqlParts& entries, const char* tail) {
  return "WITH undone (entry_id) AS (" + entries.joined("") + ") " + tail;
}

// Which entries belong to import `importId`.
Result<SqlParts> importEntries(db::Connection& conn, int64_t importId) {
  auto readRange = [](const db::Statement& row) { return std::pair(row.int64(0), row.int64(1)); };
  auto range = selectOne(conn, kSelectRange, readRange, entriesKey(importId));
  if (!range) return std::unexpected(range.error());
  SqlParts entries;
  if (*range)
    entries.add(kRangeEntries, {(*range)->first, (*range)->second});
  else
    entries.add(kLinkedEntries, {importId});
  return entries;
}

// Why the import cannot be undone; nullopt when it can.
Result<std::optional<Refusal>> undoRefusal(db::Connection& conn, int64_t importId,
                                           const SqlParts& entries) {
  auto reconciled = selectOne(conn, overUndone(entries, kCountReconciled), firstInt64, entries);
  if (!reconciled) return std::unexpected(reconciled.error());
  if (const int64_t count = reconciled->value_or(0); count > 0)
    return Refusal{Refusal::Kind::kConflict,
                   fmt::format("import {} has {} reconciled lines", importId, count)};
  auto readPair = [](const db::Statement& row) { return std::pair(row.int64(0), row.int64(1)); };
  auto reversal = selectOne(conn, overUndone(entries, kSelectFirstReversal), readPair, entries);
  if (!reversal) return std::unexpected(reversal.error());
  if (*reversal) {
    const auto [entry, reversedBy] = **reversal;
    return Refusal{
        Refusal::Kind::kConflict,
        fmt::format("entry {} of import {} was reversed by entry {}", entry, importId, reversedBy)};
  }
  auto pairing =
      selectOne(conn, overUndone(entries, kSelectFirstPairing), readPair, entries, importId);
  if (!pairing) return std::unexpected(pairing.error());
  if (*pairing) {
    const auto [entry, other] = **pairing;
    return Refusal{
        Refusal::Kind::kConflict,
        fmt::format("entry {} of import {} is paired with import {}; undo import {} first", entry,
                    importId, other, other)};
  }
  return std::nullopt;
}

constexpr const char* kForeignKeysOff = "PRAGMA foreign_keys = OFF";
constexpr const char* kForeignKeysOn = "PRAGMA foreign_keys = ON";

// Foreign keys unenforced on one connection while the guard lives; set outside a transaction.
// The engine tests each deleted entry and line against every row that could refer to it, and
// neither referring column (journal_entries.ref_entry_id, import_hashes.journal_line_id) has an
// index: undoing 10,000 rows so did not finish in ten minutes on a book of 50,000 entries. The
// undo handles each reference itself instead: a reversal refuses it, the import's own hash
// records go first, other imports' records are unlinked, and every line goes with its entry.
class ForeignKeysOff {
 public:
  static Result<ForeignKeysOff> begin(db::Connection& conn) {
    if (auto off = conn.exec(kForeignKeysOff); !off) return std::unexpected(off.error());
    return ForeignKeysOff(conn);
  }
  ForeignKeysOff(ForeignKeysOff&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}
  ForeignKeysOff(const ForeignKeysOff&) = delete;
  ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;
  ForeignKeysOff& operator=(ForeignKeysOff&&) = delete;
  ~ForeignKeysOff() {
    if (conn_ != nullptr) (void)conn_->exec(kForeignKeysOn);
  }

 private:
  explicit ForeignKeysOff(db::Connection& conn) : conn_(&conn) {}
  db::Connection* conn_;
};

// Moves the transfer halves the import completed back to the uncategorized account, deletes its
// hash records, then each entry with its lines, its range key and its row; returns the number
// of entries deleted. `entryIds` are read beforehand: the hash records that may name them go
// first. No other import's record points at its entries: undoRefusal saw to that.
Result<int64_t> deleteImport(db::Connection& conn, int64_t importId, const SqlParts& entries,
                             const std::vector<int64_t>& entryIds) {
  if (auto unpaired = execute(conn, overUndone(entries, kUnpairLines), entries,
                              model::kUncategorizedCode, importId);
      !unpaired)
    return std::unexpected(unpaired.error());
  if (auto hashes = execute(conn, kDeleteHashes, importId); !hashes)
    return std::unexpected(hashes.error());
  for (const int64_t entry : entryIds) {
    if (auto deleted = JournalStore::deleteEntryInTransaction(conn, entry); !deleted)
      return std::unexpected(deleted.error());
  }
  for (const std::string& key : {entriesKey(importId), fitidsKey(importId)}) {
    if (auto deleted = execute(conn, kDeleteSetting, key); !deleted)
      return std::unexpected(deleted.error());
  }
  if (auto row = execute(conn, kDeleteImport, importId); !row) return std::unexpected(row.error());
  return static_cast<int64_t>(entryIds.size());
}

}  // namespace

Status recordImportEntries(db::Connection& conn, int64_t importId, int64_t firstEntryId,
                           int64_t lastEntryId) {
  return execute(conn, kRecordRange, entriesKey(importId),
                 fmt::format("{}-{}", firstEntryId, lastEntryId));
}

Status recordImportFitids(db::Connection& conn, int64_t importId, std::vector<std::string> fitids) {
  if (fitids.empty()) return {};
  std::ranges::sort(fitids);
  fitids.erase(std::unique(fitids.begin(), fitids.end()), fitids.end());
  return execute(conn, kRecordRange, fitidsKey(importId),
                 fmt::format("{}", fmt::join(fitids, "\n")));
}

Result<std::unordered_set<std::string>> importedFitids(db::Connection& conn, int64_t accountId) {
  std::unordered_set<std::string> seen;
  auto read = selectEach(
      conn, kSelectAccountFitids,
      [&](const db::Statement& row) -> Status {
        const std::string value = row.text(0);
        for (auto line : std::views::split(std::string_view(value), '\n'))
          seen.emplace(line.begin(), line.end());
        return {};
      },
      accountId);
  if (!read) return std::unexpected(read.error());
  return seen;
}

Result<std::vector<model::ImportListItem>> ImportHistory::List() const {
  return withConnection(*db_, [](db::Connection& conn) {
    return selectAll(conn, kSelectImports, listItemFromRow, kOldCardSignKey);
  });
}

Result<std::optional<Checked<int64_t>>> ImportHistory::Undo(int64_t importId) const {
  using Outcome = std::optional<Checked<int64_t>>;
  return withConnection(*db_, [&](db::Connection& conn) -> Result<Outcome> {
    auto unchecked = ForeignKeysOff::begin(conn);
    if (!unchecked) return std::unexpected(unchecked.error());
    return inTransaction(conn, [&]() -> Result<Outcome> {
      auto found = selectOne(conn, kSelectImportId, firstInt64, importId);
      if (!found) return std::unexpected(found.error());
      if (!*found) return Outcome();
      auto entries = importEntries(conn, importId);
      if (!entries) return std::unexpected(entries.error());
      auto refusal = undoRefusal(conn, importId, *entries);
      if (!refusal) return std::unexpected(refusal.error());
      if (*refusal) return Outcome(std::unexpected(std::move(**refusal)));
      auto entryIds = selectAll(conn, overUndone(*entries, kSelectUndone), firstInt64, *entries);
      if (!entryIds) return std::unexpected(entryIds.error());
      auto deleted = deleteImport(conn, importId, *entries, *entryIds);
      if (!deleted) return std::unexpected(deleted.error());
      return Outcome(*deleted);
    });
  });
}

}  // namespace tallyfox::store
