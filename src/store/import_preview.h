// A statement's preview rows, made one at a time as the answer is written, so a large
// statement never stands whole as preview rows beside its parsed rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "csvparse/records.h"
#include "model/import.h"
#include "store/import_transfers.h"
#include "store/rule_store.h"

namespace tallyfox::store {

class PreviewRows {
 public:
  // `hashes` holds each row's hash, in order; `recorded` the hashes earlier imports recorded
  // and `seenFitids` the download transaction ids they posted to the account. A row is a
  // duplicate when either knows it.
  PreviewRows(std::vector<csvparse::ParsedTransaction> rows, std::vector<std::string> hashes,
              const std::unordered_set<std::string>& recorded,
              const std::unordered_set<std::string>& seenFitids);

  // The rows' normalized memos, each distinct text once, in first-seen order.
  std::span<const std::string> memos() const { return memos_; }
  // The memos `matches` leaves without a rule, of rows that are not duplicates: the ones worth
  // fuzzy matching.
  std::vector<std::string> unmatchedMemos(const RuleMatches& matches) const;
  // What the rows suggest: an exact or vendor-key rule first (duplicates too), else a fuzzy
  // match.
  void suggest(RuleMatches matches, FuzzyMatches fuzzy);

  // Whether row `i` may complete a transfer: not a duplicate, not a payout row with a fee.
  bool mayPair(size_t i) const;
  // The halves the rows that may pair are matched with, in order, as they are taken.
  void pairWith(TransferFinder transfers) { transfers_ = std::move(transfers); }

  size_t size() const { return rows_.size(); }
  // Row `i`'s date, until the row is taken.
  std::string_view date(size_t i) const { return rows_[i].date; }
  // Row `i`'s preview. Its texts move out of the parsed row: each row is taken once, in order,
  // so that earlier rows take their transfer halves first.
  model::ImportPreviewRow take(size_t i);
  // The warning of the first row whose currency is not the book's; empty when none.
  std::string currencyWarning() const;

 private:
  std::vector<csvparse::ParsedTransaction> rows_;
  std::vector<std::string> hashes_;
  std::vector<bool> duplicate_;
  std::vector<std::string> memos_;
  std::vector<uint32_t> memoOfRow_;  // index into memos_
  RuleMatches matches_;
  FuzzyMatches fuzzy_;
  TransferFinder transfers_;
};

}  // namespace tallyfox::store
