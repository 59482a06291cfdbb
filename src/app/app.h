// The application object: the one open book, switching books, the company operations.
#pragma once

#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "app/book_stack.h"
#include "handler/company_service.h"
#include "router/http.h"
#include "router/router.h"

namespace tallyfox::app {

// Holds the open book's whole stack behind a reader/writer lock. A request copies the
// current stack under the read lock and is served outside it; opening a book builds the
// new stack without the lock and swaps it in under the write lock. Thread-safe.
class App final : public handler::CompanyService {
 public:
  explicit App(router::RouterOptions routerOptions) : routerOptions_(std::move(routerOptions)) {}
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Opens (or creates and seeds) the book at `path` and makes it current. A failure
  // leaves the previous book current and untouched, and paths that fail CheckOpenable
  // create nothing. A book started from `copyFrom`'s chart is built under a temporary name
  // and renamed into place once whole.
  Status Open(const std::string& path, const std::string& copyFrom = "") override;
  Status CheckOpenable(const std::string& path, const std::string& copyFrom) const override;

  // Serves one request on the stack that is current when it arrives.
  void serve(router::Request& req, router::Response& res) const;

  // Closes the open book's database; closing twice is harmless.
  void Close();

  model::CompanyInfo CompanyInfo() const override;
  std::optional<std::vector<model::RecentBookEntry>> RecentBooks() const override;
  std::shared_ptr<store::SettingsStore> SettingsStore() const override;
  Result<std::vector<model::BookFile>> ListBooks(const std::string& dir) const override;
  Result<model::BrowseResponse> Browse(const std::string& dir) const override;
  Result<std::shared_ptr<handler::BookBackup>> prepareBackup(
      const std::string& bookName) const override;

 private:
  std::shared_ptr<const BookStack> current() const;
  // The open book's absolute path; empty before the first open.
  std::string openPath() const;

  const router::RouterOptions routerOptions_;
  mutable std::shared_mutex mu_;
  std::shared_ptr<const BookStack> stack_;
};

}  // namespace tallyfox::app
