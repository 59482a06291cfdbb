// Moving lines to categories: single and batch moves of queue lines and of profit-and-loss
// lines, and splits of a queue line.
#include <fmt/format.h>

#include "model/account.h"
#include "store/account_store.h"
#include "store/categorize_store.h"
#include "store/journal_store.h"
#include "store/query.h"
#include "util/money.h"

namespace tallyfox::store {
namespace {

constexpr const char* kSelectLine =
    "SELECT jl.entry_id, jl.debit, jl.credit, COALESCE(a.code, ''), "
    "COALESCE(a.account_type, ''), COALESCE(je.memo, '') FROM journal_lines jl "
    "LEFT JOIN accounts a ON a.id = jl.account_id "
    "LEFT JOIN journal_entries je ON je.id = jl.entry_id WHERE jl.id = ?";
// A note replaces the line memo; without one the line keeps the bank's description.
constexpr const char* kMoveLine =
    "UPDATE journal_lines SET account_id = ?, memo = COALESCE(NULLIF(?, ''), memo) WHERE id = ?";
constexpr const char* kRewriteLine =
    "UPDATE journal_lines SET account_id = ?, debit = ?, credit = ?, "
    "memo = COALESCE(NULLIF(?, ''), memo) WHERE id = ?";

// What a move or split needs to know of the line it changes.
struct LineFacts {
  int64_t entryId = 0;
  int64_t debit = 0;
  int64_t credit = 0;
  std::string accountCode;
  std::string accountType;
  std::string entryMemo;
};

// Where a line must sit before it may move.
enum class Origin { kQueue, kProfitAndLoss };

// Refusals of a target account: moves name it without its id, split shares with it.
constexpr Refusals kMoveRefusals{.missing = "target account {} not found",
                                 .inactive = "target account is not active",
                                 .placeholder = "target account is a placeholder"};
constexpr Refusals kShareRefusals{.missing = "target account {} not found",
                                  .inactive = "target account {} is not active",
                                  .placeholder = "target account {} is a placeholder"};

LineFacts factsFromRow(const db::Statement& row) {
  return {row.int64(0), row.int64(1), row.int64(2), row.text(3), row.text(4), row.text(5)};
}

Result<LineFacts> readLine(db::Connection& conn, int64_t lineId) {
  return requireFound(selectOne(conn, kSelectLine, factsFromRow, lineId),
                      fmt::format("journal line {} not found", lineId));
}

Status checkOrigin(Origin origin, const LineFacts& line, int64_t lineId) {
  if (origin == Origin::kQueue) {
    if (line.accountCode == model::kUncategorizedCode) return {};
    return fail(fmt::format("journal line {} is not on the uncategorized account", lineId));
  }
  if (model::isProfitAndLoss(line.accountType)) return {};
  return fail(fmt::format("journal line {} is not on a P&L account", lineId));
}

// Checks and moves one line; returns its entry memo, to learn from once the move has committed.
Result<std::string> moveLine(db::Connection& conn, Origin origin, int64_t lineId, int64_t accountId,
                             const std::string& memo) {
  auto line = readLine(conn, lineId);
  if (!line) return std::unexpected(line.error());
  if (auto placed = checkOrigin(origin, *line, lineId); !placed)
    return std::unexpected(placed.error());
  if (auto usable = requirePostable(conn, accountId, kMoveRefusals); !usable)
    return std::unexpected(usable.error());
  if (auto moved = execute(conn, kMoveLine, accountId, memo, lineId); !moved)
    return std::unexpected(moved.error());
  return std::move(line->entryMemo);
}

// One move without a transaction, then its lesson.
Status moveOne(db::Database& db, const RuleStore& rules, Origin origin, int64_t lineId,
               const model::CategorizeRequest& request) {
  auto entryMemo = withConnection(db, [&](db::Connection& conn) {
    return moveLine(conn, origin, lineId, request.accountId, request.memo);
  });
  if (!entryMemo) return std::unexpected(entryMemo.error());
  (void)rules.UpsertFromCategorize(*entryMemo, request.accountId);
  return {};
}

// Every move in one transaction, all or nothing, then the lessons in order.
Status moveBatch(db::Database& db, const RuleStore& rules, Origin origin,
                 std::span<const model::BatchCategorizeItem> items) {
  auto lessons =
      withTransaction(db, [&](db::Connection& conn) -> Result<std::vector<LearnedChoice>> {
        std::vector<LearnedChoice> learned;
        for (const auto& item : items) {
          auto moved = moveLine(conn, origin, item.lineId, item.accountId, item.memo);
          if (!moved) return std::unexpected(moved.error());
          learned.push_back({std::move(*moved), item.accountId});
        }
        return learned;
      });
  if (!lessons) return std::unexpected(lessons.error());
  (void)rules.UpsertManyFromCategorize(*lessons);
  return {};
}

// Every share positive and, together, exactly the line's amount. The sum is taken in 128 bits:
// shares whose 64-bit sum would wrap around must not pass for the right total.
Status checkShares(std::span<const model::SplitLineItem> splits, int64_t lineAmount) {
  __int128 total = 0;
  for (const auto& split : splits) {
    if (split.amount < 1) return fail("split amount must be positive");
    total += split.amount;
  }
  if (total != lineAmount)
    return fail(
        fmt::format("splits total {} does not equal original amount {}", total, lineAmount));
  return {};
}

}  // namespace

Status CategorizeStore::Categorize(int64_t lineId, const model::CategorizeRequest& request) const {
  return moveOne(*db_, *rules_, Origin::kQueue, lineId, request);
}

Status CategorizeStore::BatchCategorize(std::span<const model::BatchCategorizeItem> items) const {
  return moveBatch(*db_, *rules_, Origin::kQueue, items);
}

Status CategorizeStore::Recategorize(int64_t lineId,
                                     const model::CategorizeRequest& request) const {
  return moveOne(*db_, *rules_, Origin::kProfitAndLoss, lineId, request);
}

Status CategorizeStore::BatchRecategorize(std::span<const model::BatchCategorizeItem> items) const {
  return moveBatch(*db_, *rules_, Origin::kProfitAndLoss, items);
}

Status CategorizeStore::SplitCategorize(int64_t lineId,
                                        std::span<const model::SplitLineItem> splits) const {
  if (splits.empty()) return fail("at least one split is required");
  for (size_t i = 0; i < splits.size(); ++i) {
    if (auto inRange =
            util::checkAmountInRange(splits[i].amount, fmt::format("splits[{}].amount", i));
        !inRange)
      return inRange;
  }
  LineFacts line;
  int64_t lineAmount = 0;
  auto done = withTransaction(*db_, [&](db::Connection& conn) -> Status {
    auto read = readLine(conn, lineId);
    if (!read) return std::unexpected(read.error());
    line = std::move(*read);
    if (auto queued = checkOrigin(Origin::kQueue, line, lineId); !queued) return queued;
    const bool debitSide = line.debit >= 1;
    lineAmount = debitSide ? line.debit : line.credit;
    if (auto shares = checkShares(splits, lineAmount); !shares) return shares;
    for (const auto& split : splits) {
      if (auto usable = requirePostable(conn, split.accountId, kShareRefusals); !usable)
        return usable;
    }

    // Every share sits on the line's own side, so the entry's other lines stay as they are.
    auto sided = [&](const model::SplitLineItem& split) {
      return model::CreateJournalLineRequest{split.accountId, debitSide ? split.amount : 0,
                                             debitSide ? 0 : split.amount, split.memo};
    };
    const auto first = sided(splits.front());
    if (auto rewritten = execute(conn, kRewriteLine, first.accountId, first.debit, first.credit,
                                 first.memo, lineId);
        !rewritten)
      return rewritten;
    for (const auto& split : splits.subspan(1)) {
      if (auto added = JournalStore::insertLineInTransaction(conn, line.entryId, sided(split));
          !added)
        return std::unexpected(added.error());
    }
    // Also catches an entry that was out of balance before the split.
    return JournalStore::checkBalancedInTransaction(conn, line.entryId,
                                                    "entry is unbalanced after split");
  });
  if (!done) return done;
  (void)rules_->UpsertFromSplit(line.entryMemo, splits, lineAmount);
  return {};
}

}  // namespace tallyfox::store
