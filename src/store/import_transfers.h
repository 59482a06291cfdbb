// The other half of a transfer between two of the book's accounts: found for the rows of a
// statement preview, and for the lines waiting on the uncategorized account.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/database.h"
#include "model/categorize.h"
#include "model/import.h"
#include "store/rule_store.h"
#include "util/result.h"

namespace tallyfox::store {

// How far apart, in days, the two statements may date one transfer.
inline constexpr int kTransferDays = 5;

// A line that may be the other half of a transfer. Its entry has exactly two lines and was
// imported from the statement of the other line's account (an active-or-not asset or
// liability that is no placeholder), whose import recorded that other line and was not
// made while card amounts were read negated.
struct TransferHalf {
  int64_t lineId = 0;
  int64_t entryId = 0;
  int64_t signedAmount = 0;  // the line's debit minus its credit
  std::string date;          // the entry's
  std::string memo;          // the entry's
  int64_t accountId = 0;     // the other line's account
  std::string accountName;
  bool recorded = false;  // on the imported account already, not on the uncategorized one
  std::chrono::sys_days day{};
};

// The halves a statement's rows pair with, taken in file order: each half completes at most
// one row. Lives for one preview; not thread-safe.
class TransferFinder {
 public:
  TransferFinder() = default;

  // The halves for rows of account `accountId` dated `first` through `last`: lines on the
  // uncategorized account, and lines already on `accountId` that record the transfer (of an
  // imported entry whose line here no import recorded, or of a manual entry of two lines),
  // in entries dated within kTransferDays of the rows. One query over that date window.
  static Result<TransferFinder> load(db::Connection& conn, int64_t accountId,
                                     std::chrono::sys_days first, std::chrono::sys_days last);

  // The halves' normalized entry memos, for one rule lookup.
  std::vector<std::string> memos() const;
  // The rules `memos()` matched.
  void useRules(RuleMatches rules) { rules_ = std::move(rules); }

  // The transfer a row of `amount` (the imported account debited when positive) completes:
  // an untaken half of the same signed amount dated within kTransferDays, the nearest date
  // first, then the lowest line id; nullopt when none. `rowRule` is the single rule the
  // row's description matched, if any. The half found is taken.
  std::optional<model::ImportTransfer> take(std::string_view date, std::string_view description,
                                            int64_t amount, const model::Rule* rowRule);

 private:
  std::string confidence(size_t index, std::string_view description,
                         const model::Rule* rowRule) const;

  int64_t accountId_ = 0;
  std::string accountDigits_;  // the imported account name's four trailing digits, if any
  std::vector<TransferHalf> halves_;
  std::vector<std::string> normalizedMemos_;  // of each half
  std::vector<bool> taken_;
  std::unordered_map<int64_t, std::vector<size_t>> byAmount_;  // signed amount -> halves
  RuleMatches rules_;
};

// For each line on the uncategorized account that is a transfer half, by line id, the half it
// merges with: a line on the uncategorized account too, on the other side with the same
// amount, of another account, dated within kTransferDays; nearest date, then lowest line id.
// Lines are paired oldest first, each at most once, and both lines of a pair name each other.
Result<std::unordered_map<int64_t, model::TransferHint>> queuedTransferHints(db::Connection& conn);

}  // namespace tallyfox::store
