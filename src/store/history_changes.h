// The entries of a book that this program's commits changed, for forecast passes that read only
// those.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "db/row_changes.h"

namespace tallyfox::store {

// Told by the book handle of every commit that changed rows: their number is what makes a partial
// read safe, since the book's commit counter goes up once per commit by any program.
class HistoryChanges final : public db::ChangeObserver {
 public:
  // This program's commits since a pass: how many there have been in all, and the entries they
  // changed, sorted; `whole` when only a whole read is right (an account changed, or a commit's
  // changes were not all told or too many to keep).
  struct Since {
    uint64_t commits = 0;
    bool whole = false;
    std::vector<int64_t> entries;
  };

  // The commits after the first `from`; nullopt while one is committing, which may already
  // have changed the book without being counted.
  std::optional<Since> since(uint64_t from) const;
  // The commits counted so far; nullopt while one is committing.
  std::optional<uint64_t> settled() const;
  // Forgets the entries of the first `through` commits, which a pass has read.
  void forget(uint64_t through);

  std::vector<db::WatchedTable> watchedTables() const override;
  void committing() override;
  void abandoned() override;
  // An entry row changed under its old and new id; a line changed its old and new entry.
  void committed(std::span<const db::RowChange> changes, bool complete) override;

 private:
  // Entries held before the next pass reads the history whole instead.
  static constexpr size_t kMaxEntries = 1'000'000;

  void note(uint64_t commit, std::optional<int64_t> entry);

  mutable std::mutex mu_;
  uint64_t commits_ = 0;    // this program's commits that changed rows
  uint64_t wholeAt_ = 0;    // the last commit after which only a whole read is right
  int64_t committing_ = 0;  // commits started and not yet told done
  std::deque<std::pair<uint64_t, int64_t>> entries_;  // (commit, entry), in commit order
};

}  // namespace tallyfox::store
