#include "store/history_changes.h"

#include <algorithm>

namespace tallyfox::store {
namespace {

// The tables whose rows the history reads, in the order watchedTables lists them, with the
// column of journal_lines that names its entry.
enum WatchedTable : uint32_t { kEntries, kLines, kAccounts };
constexpr int kLineEntryColumn = 1;

}  // namespace

std::optional<HistoryChanges::Since> HistoryChanges::since(uint64_t from) const {
  std::lock_guard lock(mu_);
  if (committing_ > 0) return std::nullopt;
  Since since{commits_, wholeAt_ > from, {}};
  for (auto change = entries_.rbegin(); change != entries_.rend() && change->first > from; ++change)
    since.entries.push_back(change->second);
  std::ranges::sort(since.entries);
  since.entries.erase(std::ranges::unique(since.entries).begin(), since.entries.end());
  return since;
}

std::optional<uint64_t> HistoryChanges::settled() const {
  std::lock_guard lock(mu_);
  if (committing_ > 0) return std::nullopt;
  return commits_;
}

void HistoryChanges::forget(uint64_t through) {
  std::lock_guard lock(mu_);
  while (!entries_.empty() && entries_.front().first <= through) entries_.pop_front();
}

std::vector<db::WatchedTable> HistoryChanges::watchedTables() const {
  return {{"journal_entries", std::nullopt},
          {"journal_lines", kLineEntryColumn},
          {"accounts", std::nullopt}};
}

void HistoryChanges::committing() {
  std::lock_guard lock(mu_);
  ++committing_;
}

void HistoryChanges::abandoned() {
  std::lock_guard lock(mu_);
  --committing_;
}

void HistoryChanges::committed(std::span<const db::RowChange> changes, bool complete) {
  std::lock_guard lock(mu_);
  --committing_;
  const uint64_t commit = ++commits_;
  if (!complete) wholeAt_ = commit;
  for (const auto& change : changes) {
    if (change.table == kAccounts) wholeAt_ = commit;
    if (change.table == kEntries) {
      note(commit, change.oldRowid);
      note(commit, change.newRowid);
    }
    if (change.table == kLines) {
      // A line whose entry is not an integer names no entry this program can find again.
      if (change.oldRowid && !change.oldValue) wholeAt_ = commit;
      if (change.newRowid && !change.newValue) wholeAt_ = commit;
      note(commit, change.oldValue);
      note(commit, change.newValue);
    }
  }
  if (entries_.size() > kMaxEntries) {
    entries_.clear();
    wholeAt_ = commit;
  }
}

void HistoryChanges::note(uint64_t commit, std::optional<int64_t> entry) {
  if (!entry) return;
  // A commit's lines arrive entry after entry.
  if (!entries_.empty() && entries_.back() == std::pair{commit, *entry}) return;
  entries_.emplace_back(commit, *entry);
}

}  // namespace tallyfox::store
