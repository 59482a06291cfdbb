#include "store/import_store.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "model/account.h"
#include "store/account_store.h"
#include "store/import_history.h"
#include "store/import_lines.h"
#include "store/import_pairing.h"
#include "store/journal_store.h"
#include "store/memo_key.h"
#include "store/query.h"
#include "util/json_writer.h"
#include "util/log.h"
#include "util/money.h"
#include "util/quote.h"
#include "util/time.h"
#include "util/unicode.h"

namespace tallyfox::store {
namespace {

constexpr const char* kRecordedHashesHead =
    "SELECT line_hash FROM import_hashes WHERE line_hash IN ";

constexpr const char* kSelectAccountByCode = "SELECT id FROM accounts WHERE code = ?";
constexpr const char* kInsertImport =
    "INSERT INTO imports (filename, account_id, format, row_count) VALUES (?, ?, ?, ?)";
constexpr const char* kRecordHash =
    "INSERT OR IGNORE INTO import_hashes (import_id, line_hash, journal_line_id) "
    "VALUES (?, ?, ?)";
constexpr const char* kSelectImport =
    "SELECT id, filename, account_id, format, row_count, imported_at FROM imports WHERE id = ?";
// Fresh planner statistics once a large import has changed the tables' sizes.
constexpr const char* kOptimize = "PRAGMA optimize";
constexpr int64_t kOptimizeAfterRows = 1000;

constexpr const char* kSaveMapping = "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)";
constexpr const char* kSelectMapping = "SELECT value FROM settings WHERE key = ?";

constexpr const char* kPayoutFormat = "stripe_payout";
constexpr const char* kGenericFormat = "generic";
constexpr const char* kCardFormat = "chase_credit";

// The id of the account every import falls back to, found by its code.
Result<int64_t> uncategorizedAccount(db::Connection& conn) {
  const std::string missing =
      fmt::format("uncategorized account {} not found", model::kUncategorizedCode);
  return withContext(missing, requireFound(selectOne(conn, kSelectAccountByCode, firstInt64,
                                                     model::kUncategorizedCode),
                                           "sql: no rows in result set"));
}

// The imported account, and the fee account of a payout file when one is named, must exist.
Status checkNamedAccounts(db::Connection& conn, const model::ImportCommitRequest& request) {
  if (auto known = requireAccount(conn, request.accountId); !known) return known;
  if (request.format != kPayoutFormat || request.feeAccountId.value_or(0) == 0) return {};
  return requireAccount(conn, *request.feeAccountId);
}

// What every row of one commit shares.
struct CommitContext {
  db::Connection& conn;
  const model::ImportCommitRequest& request;
  const RuleMatches& rules;
  int64_t uncategorized = 0;
  int64_t feeAccount = 0;
  ImportAccounts accounts;
  std::vector<std::optional<PairedLine>> paired;  // per row: the transfer line it completes
};

// What a commit wrote that is learned from once it has committed.
struct Posted {
  std::vector<std::string> usedRules;    // normalized memo of the rule behind each placed row
  std::vector<LearnedChoice> transfers;  // each paired entry's memo, to the imported account
  std::vector<LearnedChoice> chosen;     // rows marked `learn`: the memo, to the chosen category
};

// How one row is posted, and the rule that placed it, if one did.
struct Layout {
  enum class Kind { kStandard, kPayout, kSplit };
  Kind kind = Kind::kStandard;
  int64_t contra = 0;  // standard and payout layouts
  const model::Rule* rule = nullptr;
};

// How a message names a row: its place in the request, counted from 1, date and memo.
std::string rowLabel(size_t index, const model::ImportCommitRow& row) {
  return fmt::format("row {} ({} {})", index + 1, row.date, util::quote(row.description));
}

// A row that would post nothing, or post another currency's figures as dollars, is refused
// before anything is written, naming the row.
Status checkRowPostable(const model::ImportCommitRequest& request, size_t index) {
  const auto& row = request.rows[index];
  const std::pair<const char*, int64_t> amounts[] = {
      {"amount", row.amount}, {"gross", row.gross}, {"fee", row.fee}};
  for (const auto& [name, value] : amounts) {
    if (auto inRange = util::checkAmountInRange(value, fmt::format("rows[{}].{}", index, name));
        !inRange)
      return inRange;
  }
  const bool payout = request.format == kPayoutFormat;
  if (payout ? row.gross == 0 : row.amount == 0)
    return fail(fmt::format("{}: {} is zero", rowLabel(index, row), payout ? "gross" : "amount"));
  if (!request.allowCurrency && !model::isBookCurrency(row.currency))
    return fail(model::currencyWarning(row.currency));
  // Recorded ids are kept one per line.
  if (row.fitid.find('\n') != std::string::npos)
    return fail(fmt::format("{}: fitid contains a line break", rowLabel(index, row)));
  return {};
}

Status checkRowsPostable(const model::ImportCommitRequest& request) {
  for (size_t i = 0; i < request.rows.size(); ++i) {
    if (request.rows[i].skip) continue;
    if (auto postable = checkRowPostable(request, i); !postable) return postable;
  }
  return {};
}

// The amount a row's hash is taken over. Card files were once read with the opposite sign,
// and the books hold hashes over that figure: hashing a card row's negated amount keeps a
// file imported then a duplicate now.
int64_t hashedAmount(std::string_view format, int64_t amount) {
  return format == kCardFormat ? -amount : amount;
}

// The chosen category, else the row's rule when its accounts can take postings, else the
// uncategorized account.
Result<Layout> chooseLayout(CommitContext& commit, const model::ImportCommitRow& row,
                            const std::string& memo) {
  Layout layout{
      commit.request.format == kPayoutFormat ? Layout::Kind::kPayout : Layout::Kind::kStandard,
      row.contraAccountId.value_or(0) != 0 ? *row.contraAccountId : commit.uncategorized};
  if (row.noAutoRule || layout.contra != commit.uncategorized) return layout;
  auto match = commit.rules.find(memo);
  if (match == commit.rules.end()) return layout;
  const model::Rule& rule = match->second;
  if (rule.ruleType == model::kRuleSingle && rule.accountId) {
    auto postable = commit.accounts.postable(*rule.accountId);
    if (!postable) return std::unexpected(postable.error());
    if (*postable) {
      layout.contra = *rule.accountId;
      layout.rule = &rule;
    }
  } else if (rule.ruleType == model::kRuleSplit && !rule.splits.empty()) {
    auto usable = commit.accounts.splitUsable(rule.splits);
    if (!usable) return std::unexpected(usable.error());
    // A split that cannot post leaves the row whole on the uncategorized account.
    layout = *usable ? Layout{Layout::Kind::kSplit, 0, &rule}
                     : Layout{Layout::Kind::kStandard, commit.uncategorized, nullptr};
  }
  return layout;
}

// The row's lines in the layout chosen for it.
ImportLines layoutLines(const CommitContext& commit, const model::ImportCommitRow& row,
                        const Layout& layout) {
  const int64_t imported = commit.request.accountId;
  switch (layout.kind) {
    case Layout::Kind::kSplit:
      return splitRuleLines(imported, layout.rule->splits, row);
    case Layout::Kind::kPayout:
      return stripeLines(imported, layout.contra, commit.feeAccount, commit.uncategorized, row);
    case Layout::Kind::kStandard:
      break;
  }
  return standardLines(imported, layout.contra, row);
}

// Posts every row not skipped and records its hash, then the range of the entries written;
// a row pairing with a transfer line moves that line instead and records its hash with it.
// An import that only paired rows writes the empty range "0-0", so that its undo never takes
// the entries it completed for its own.
Result<Posted> postRows(CommitContext& commit, int64_t importId,
                        std::span<const std::string> memos) {
  Posted posted;
  int64_t firstEntry = 0;
  int64_t lastEntry = 0;
  const auto& rows = commit.request.rows;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    if (row.skip) continue;
    if (const auto& pair = commit.paired[i]) {
      if (auto moved = JournalStore::moveLineInTransaction(commit.conn, pair->lineId,
                                                           commit.request.accountId);
          !moved)
        return std::unexpected(moved.error());
      if (auto recorded = execute(commit.conn, kRecordHash, importId, row.hash, pair->lineId);
          !recorded)
        return std::unexpected(recorded.error());
      posted.transfers.push_back({pair->entryMemo, commit.request.accountId});
      continue;
    }
    if (row.contraAccountId.value_or(0) != 0) {
      if (auto known = requireAccount(commit.conn, *row.contraAccountId); !known)
        return std::unexpected(known.error());
    }
    auto layout = chooseLayout(commit, row, memos[i]);
    if (!layout) return std::unexpected(layout.error());
    if (layout->kind == Layout::Kind::kPayout) {
      if (auto balanced = checkPayoutBalance(row); !balanced)
        return failWrapped(rowLabel(i, row), balanced.error());
    }
    auto created = JournalStore::createInTransaction(
        commit.conn, {row.date, row.description, model::kSourceImport, std::nullopt},
        layoutLines(commit, row, *layout));
    if (!created) return std::unexpected(created.error());
    if (firstEntry == 0) firstEntry = created->entryId;
    lastEntry = created->entryId;
    if (layout->rule != nullptr) posted.usedRules.push_back(layout->rule->normalizedMemo);
    if (row.learn && row.contraAccountId.value_or(0) != 0 &&
        *row.contraAccountId != commit.uncategorized)
      posted.chosen.push_back({row.description, *row.contraAccountId});
    // The hash points at the row's first line, the one on the imported account.
    if (auto recorded = execute(commit.conn, kRecordHash, importId, row.hash, created->lineIds[0]);
        !recorded)
      return std::unexpected(recorded.error());
  }
  if (firstEntry != 0 || !posted.transfers.empty()) {
    if (auto recorded = recordImportEntries(commit.conn, importId, firstEntry, lastEntry);
        !recorded)
      return std::unexpected(recorded.error());
  }
  return posted;
}

// The download transaction ids of the rows posted.
std::vector<std::string> postedFitids(const model::ImportCommitRequest& request) {
  std::vector<std::string> fitids;
  for (const auto& row : request.rows) {
    if (!row.skip && !row.fitid.empty()) fitids.push_back(row.fitid);
  }
  return fitids;
}

std::string sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // SHA-256 over memory cannot fail short of the process running out of memory.
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  return fmt::format("{:02x}", fmt::join(digest, digest + size, ""));
}

// Settings key "csv_mapping:<SHA-256 of the trimmed header cells joined by newlines>".
std::string mappingKey(std::span<const std::string> headers) {
  std::string joined;
  for (size_t i = 0; i < headers.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += util::trimSpace(headers[i]);
  }
  return "csv_mapping:" + sha256Hex(joined);
}

// A generic commit's mapping, kept for the next file with its header row; the newest wins.
Status saveMapping(db::Connection& conn, const model::ImportCommitRequest& request) {
  if (request.format != kGenericFormat || !request.mapping || request.mapping->headers.empty())
    return {};
  const model::SavedMapping saved{.accountId = request.accountId,
                                  .mapping = request.mapping->mapping,
                                  .dateFormat = request.mapping->dateFormat};
  std::string value;
  util::appendJSON(value, model::toJSON(saved));
  return execute(conn, kSaveMapping, mappingKey(request.mapping->headers), value);
}

model::Import importFromRow(const db::Statement& row) {
  return {.id = row.int64(0),
          .filename = row.text(1),
          .accountId = row.int64(2),
          .format = row.text(3),
          .rowCount = row.int64(4),
          .importedAt = row.text(5)};
}

}  // namespace

std::string computeHash(int64_t accountId, std::string_view date, std::string_view description,
                        int64_t amount) {
  return sha256Hex(
      fmt::format("{}|{}|{}|{}", accountId, date, util::trimSpace(description), amount));
}

Result<std::optional<model::SavedMapping>> ImportStore::FindSavedMapping(
    std::span<const std::string> headers) const {
  auto stored = withConnection(*db_, [&](db::Connection& conn) {
    return selectOne(conn, kSelectMapping, firstText, mappingKey(headers));
  });
  if (!stored) return std::unexpected(stored.error());
  if (!*stored) return std::nullopt;
  return model::parseSavedMapping(**stored);
}

Result<std::unordered_set<std::string>> ImportStore::CheckDuplicates(
    std::span<const std::string> hashes) const {
  std::unordered_set<std::string> recorded;
  if (hashes.empty()) return recorded;
  auto read = withConnection(*db_, [&](db::Connection& conn) {
    return queryInBatches(conn, kRecordedHashesHead, "", hashes, hashBatchSize_,
                          [&](const db::Statement& row) -> Status {
                            recorded.insert(row.text(0));
                            return {};
                          });
  });
  if (!read) return std::unexpected(read.error());
  return recorded;
}

Result<PreviewRows> ImportStore::Preview(int64_t accountId, std::string_view format,
                                         std::vector<csvparse::ParsedTransaction> rows) const {
  std::vector<std::string> hashes;
  hashes.reserve(rows.size());
  for (const auto& row : rows) {
    hashes.push_back(
        computeHash(accountId, row.date, row.description, hashedAmount(format, row.amount)));
  }
  auto recorded = CheckDuplicates(hashes);
  if (!recorded) return std::unexpected(recorded.error());
  auto fitids = seenFitids(accountId, rows);
  if (!fitids) return std::unexpected(fitids.error());

  PreviewRows preview(std::move(rows), std::move(hashes), *recorded, *fitids);
  auto transfers = findTransfers(accountId, preview);
  if (!transfers) return std::unexpected(transfers.error());
  // Suggestions are a convenience: a failed lookup shows rows without them.
  RuleMatches matches = rules_->MatchRules(preview.memos()).value_or(RuleMatches{});
  FuzzyMatches fuzzy = rules_->FuzzyMatchRules(preview.unmatchedMemos(matches), kFuzzyMinScore)
                           .value_or(FuzzyMatches{});
  preview.suggest(std::move(matches), std::move(fuzzy));
  transfers->useRules(rules_->MatchRules(transfers->memos()).value_or(RuleMatches{}));
  preview.pairWith(std::move(*transfers));
  return preview;
}

Result<std::unordered_set<std::string>> ImportStore::seenFitids(
    int64_t accountId, std::span<const csvparse::ParsedTransaction> rows) const {
  if (std::ranges::all_of(rows, [](const auto& row) { return row.fitid.empty(); }))
    return std::unordered_set<std::string>();
  return withConnection(*db_,
                        [&](db::Connection& conn) { return importedFitids(conn, accountId); });
}

Result<TransferFinder> ImportStore::findTransfers(int64_t accountId,
                                                  const PreviewRows& preview) const {
  std::optional<std::chrono::sys_days> first, last;
  for (size_t i = 0; i < preview.size(); ++i) {
    if (!preview.mayPair(i)) continue;
    auto day = util::parseDay(preview.date(i));
    if (!day) continue;
    if (!first || *day < *first) first = day;
    if (!last || *day > *last) last = day;
  }
  if (!first) return TransferFinder();
  return withConnection(*db_, [&](db::Connection& conn) {
    return TransferFinder::load(conn, accountId, *first, *last);
  });
}

Result<Checked<model::Import>> ImportStore::Commit(
    const model::ImportCommitRequest& request) const {
  using Outcome = Checked<model::Import>;
  if (auto postable = checkRowsPostable(request); !postable)
    return std::unexpected(postable.error());
  return withConnection(*db_, [&](db::Connection& conn) -> Result<Outcome> {
    auto uncategorized = uncategorizedAccount(conn);
    if (!uncategorized) return std::unexpected(uncategorized.error());

    // One lookup for all rows; skipped rows keep an empty memo, which matches nothing.
    std::vector<std::string> memos(request.rows.size());
    int64_t rowCount = 0;
    for (size_t i = 0; i < request.rows.size(); ++i) {
      if (request.rows[i].skip) continue;
      memos[i] = NormalizeMemo(request.rows[i].description);
      ++rowCount;
    }
    // Rules only save the user work: without them every row still posts.
    const RuleMatches rules = rules_->MatchRules(memos).value_or(RuleMatches{});

    int64_t importId = 0;
    auto posted = inTransaction(conn, [&]() -> Result<Checked<Posted>> {
      if (auto known = checkNamedAccounts(conn, request); !known)
        return std::unexpected(known.error());
      // Read before anything is written, so a refusal leaves nothing to roll back.
      auto paired = readPairedLines(conn, request, *uncategorized);
      if (!paired) return std::unexpected(paired.error());
      if (!*paired) return Checked<Posted>(std::unexpected(std::move(paired->error())));
      // The imports table takes four format codes: a download is recorded as generic, and
      // its transaction ids mark it as a download.
      const std::string format =
          request.format == model::kDownloadFormat ? kGenericFormat : request.format;
      auto inserted =
          insert(conn, kInsertImport, request.filename, request.accountId, format, rowCount);
      if (!inserted) return std::unexpected(inserted.error());
      importId = *inserted;
      const int64_t feeAccount =
          request.feeAccountId.value_or(0) != 0 ? *request.feeAccountId : *uncategorized;
      CommitContext commit{conn,
                           request,
                           rules,
                           *uncategorized,
                           feeAccount,
                           ImportAccounts(conn),
                           std::move(**paired)};
      auto rowsPosted = postRows(commit, importId, memos);
      if (!rowsPosted) return std::unexpected(rowsPosted.error());
      if (auto kept = recordImportFitids(conn, importId, postedFitids(request)); !kept)
        return std::unexpected(kept.error());
      if (auto saved = saveMapping(conn, request); !saved) return std::unexpected(saved.error());
      return Checked<Posted>(std::move(*rowsPosted));
    });
    if (!posted) return std::unexpected(posted.error());
    if (!*posted) return Outcome(std::unexpected(std::move(posted->error())));

    // Hits count uses of rules, and paired entries teach the next statement of their account
    // where their memo goes; losing either never undoes the import.
    (void)rules_->IncrementHitCounts((*posted)->usedRules);
    (void)rules_->UpsertManyFromCategorize((*posted)->transfers);
    // Categories the user chose in the preview teach the next statement as categorizing does.
    if (auto learned = rules_->UpsertManyFromCategorize((*posted)->chosen); !learned)
      util::warn(fmt::format("import {}: learning rules: {}", importId, learned.error().message));
    if (rowCount >= kOptimizeAfterRows) (void)conn.exec(kOptimize);
    auto stored = requireFound(selectOne(conn, kSelectImport, importFromRow, importId),
                               fmt::format("import {} not found", importId));
    if (!stored) return std::unexpected(stored.error());
    stored->autoCategorized = static_cast<int64_t>((*posted)->usedRules.size());
    stored->transfersPaired = static_cast<int64_t>((*posted)->transfers.size());
    if (!postedFitids(request).empty()) stored->format = model::kDownloadFormat;
    return Outcome(std::move(*stored));
  });
}

}  // namespace tallyfox::store
