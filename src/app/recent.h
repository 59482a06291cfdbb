// The list of recently opened books, kept in the user's configuration folder.
#pragma once

#include <string>
#include <vector>

#include "util/result.h"
#include "util/time.h"

namespace tallyfox::app {

// One entry of recent.json.
struct RecentBook {
  std::string path;
  std::string name;
  util::Timestamp openedAt;
};

inline constexpr size_t kMaxRecentBooks = 10;

// <config folder>/tallyfox/recent.json, the config folder being $XDG_CONFIG_HOME when it
// is absolute, else $HOME/.config.
std::string recentFilePath();

// The stored list, most recent first; a missing file (or the text null) is an empty list.
Result<std::vector<RecentBook>> LoadRecent();

// Replaces the file with `books`, creating its folders.
Status SaveRecent(const std::vector<RecentBook>& books);

// Puts the book at `path` first with the current moment, drops its older entry and keeps
// the ten most recent. A damaged file is replaced. Not locked: overlapping calls may lose
// one of their entries, the later save winning.
Status AddRecent(const std::string& path);

}  // namespace tallyfox::app
