/*
 * Keeps one open book as a shared BookStack and switches books in a single swap. Open checks the
 * path and can build a new book from another book's chart under a temporary name. It then prepares
 * the chart, builds the new stack outside the lock and swaps it in under the write lock. Every
 * other call copies the stack pointer under the read lock through current() and works on that
 * copy, so a request in flight keeps its book alive across a switch. After a successful write,
 * serve tells that book's forecast.
 */
#include "app/app.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "app/backup.h"
#include "app/book_files.h"
#include "app/paths.h"
#include "app/recent.h"
#include "db/open.h"
#include "seed/chart_of_accounts.h"
#include "util/log.h"

namespace tallyfox::app {
namespace {

// Copy (when asked), seed and ensure the uncategorized account: what every opened book needs.
Status prepareChart(db::Database& db, const std::string& copyFrom) {
  if (!copyFrom.empty()) {
    // A copy failure is wrapped with "copy accounts"; failures from seeding and from the
    // uncategorized check are returned as they come.
    if (auto copied = seed::CopyAccountsFrom(db, copyFrom); !copied)
      return failWrapped("copy accounts", copied.error());
  }
  if (auto seeded = seed::SeedAccounts(db); !seeded) return seeded;
  return seed::EnsureUncategorizedAccount(db);
}

// Builds a new book from `copyFrom`'s chart under a temporary name beside `path` and renames
// it into place when whole, so a failure or a crash never leaves a half-copied book there.
Status createFromCopy(const std::string& path, const std::string& copyFrom) {
  // The process id in the name keeps two processes creating the same book from sharing one
  // temporary file.
  const std::string temporary = fmt::format("{}.copying-{}", path, ::getpid());
  Status ready;
  {
    auto db = db::Open(temporary);
    if (!db) return std::unexpected(db.error());
    // The database is closed at the end of this block, before the rename moves the file.
    ready = prepareChart(**db, copyFrom);
    (*db)->close();
  }
  // rename is reached only when the chart is ready, and its errno text is kept in the failure.
  if (ready && std::rename(temporary.c_str(), path.c_str()) != 0)
    ready = fail(fmt::format("rename {}: {}", temporary, std::strerror(errno)));
  // A failure of either the chart or the rename removes the temporary file, so nothing is left at
  // path.
  if (!ready) std::remove(temporary.c_str());
  return ready;
}

// Whether `req` was a write that succeeded: every change this program commits comes from one.
bool changedTheBook(const router::Request& req, const router::Response& res) {
  // Only these four methods count; a GET never signals a change.
  const bool writes = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                      req.method == "DELETE";
  return writes && res.status >= 200 && res.status < 300;
}

}  // namespace

Status App::CheckOpenable(const std::string& path, const std::string& copyFrom) const {
  if (auto book = checkBookPath(absolutePath(path)); !book) return book;
  // With no copy source, only the book path needs checking.
  if (copyFrom.empty()) return {};
  return checkCopySource(copyFrom);
}

Status App::Open(const std::string& path, const std::string& copyFrom) {
  if (auto openable = CheckOpenable(path, copyFrom); !openable) return openable;
  std::string absolute = absolutePath(path);
  std::error_code missing;
  // Only a book that does not exist yet is built from the copy. An error from exists counts as
  // absent.
  if (!copyFrom.empty() && !std::filesystem::exists(absolute, missing)) {
    if (auto created = createFromCopy(absolute, copyFrom); !created) return created;
  }
  auto db = db::Open(absolute);
  if (!db) return std::unexpected(db.error());
  // The chart steps run again on the opened file, including the copy. On failure the new database
  // is closed and stack_ stays as it was.
  if (auto ready = prepareChart(**db, copyFrom); !ready) {
    (*db)->close();
    return ready;
  }
  // The stack is built before the lock is taken, so requests keep being served from the old stack
  // while the new one is prepared.
  auto stack = buildBookStack(absolute, *db, *this, routerOptions_);

  std::shared_ptr<const BookStack> previous;
  {
    std::unique_lock lock(mu_);
    // The swap is the only step under the write lock. previous holds the old stack so that its
    // release happens outside the lock.
    previous = std::exchange(stack_, std::move(stack));
  }
  // The previous book closes when its last running request lets go of its stack (here, when
  // none is running).
  previous.reset();

  // A failure to record the recent book only warns, because the book is already open and current.
  if (auto added = AddRecent(absolute); !added)
    util::warn("failed to save recent book: " + added.error().message);
  return {};
}

std::shared_ptr<const BookStack> App::current() const {
  std::shared_lock lock(mu_);
  return stack_;
}

std::string App::openPath() const {
  auto stack = current();
  return stack ? stack->path : "";
}

void App::serve(router::Request& req, router::Response& res) const {
  auto stack = current();
  if (!stack) {
    res.status = 503;
    return;
  }
  stack->router->serve(req, res);
  // The forecast is told only when the stack that served the request is still current, so a write
  // that finishes after a switch does not mark the new book changed.
  if (changedTheBook(req, res) && stack == current()) stack->forecast->bookChanged();
}

void App::Close() {
  std::unique_lock lock(mu_);
  // Closes the database but keeps stack_, so later calls still find a stack.
  if (stack_) stack_->db->close();
}

model::CompanyInfo App::CompanyInfo() const {
  auto stack = current();
  if (!stack) return {};
  // The third field is left empty.
  return {bookName(stack->path), stack->path, ""};
}

std::shared_ptr<store::SettingsStore> App::SettingsStore() const {
  auto stack = current();
  return stack ? stack->settings : nullptr;
}

std::optional<std::vector<model::RecentBookEntry>> App::RecentBooks() const {
  auto stack = current();
  // Both sides go through absolutePath, so a relative path in the list still matches the open
  // book.
  std::string openPath = stack ? absolutePath(stack->path) : "";
  auto books = LoadRecent();
  if (!books) {
    util::warn("failed to load recent books: " + books.error().message);
    return std::nullopt;
  }
  std::vector<model::RecentBookEntry> entries;
  for (const auto& book : *books) {
    struct stat info;
    std::string path = book.path.empty() ? "" : absolutePath(book.path);
    entries.push_back({book.path, book.name, util::formatRFC3339(book.openedAt, false),
                       path == openPath, ::stat(book.path.c_str(), &info) == 0});
  }
  return entries;
}

Result<std::vector<model::BookFile>> App::ListBooks(const std::string& dir) const {
  return listBookFiles(dir, openPath());
}

Result<model::BrowseResponse> App::Browse(const std::string& dir) const {
  return browseFolder(dir, openPath());
}

Result<std::shared_ptr<handler::BookBackup>> App::prepareBackup(const std::string& bookName) const {
  auto stack = current();
  // Fails before any copy is made when no book has been opened.
  if (!stack) return fail("no database open");
  auto copy = BackupCopy::make(*stack->db, bookName);
  if (!copy) return std::unexpected(copy.error());
  // The unique BackupCopy moves into a shared pointer of its base interface.
  return std::shared_ptr<handler::BookBackup>(std::move(*copy));
}

}  // namespace tallyfox::app
