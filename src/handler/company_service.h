// What the company endpoints need from the application object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/company.h"
#include "router/http.h"
#include "store/settings_store.h"
#include "util/result.h"

namespace tallyfox::handler {

// A consistent copy of the open book made for one backup download. The copy is a temporary
// file, removed when this object is destroyed.
class BookBackup {
 public:
  virtual ~BookBackup() = default;
  // Streams the zip archive holding the copy to `sink`. Run it once. On a failure the
  // archive is left unfinished and nothing more reaches `sink`.
  virtual Status writeTo(const router::ByteSink& sink) = 0;
};

// Implemented by app::App; every operation is safe to call from any request thread.
class CompanyService {
 public:
  virtual ~CompanyService() = default;

  // The open book's name and path; the business name is left empty.
  virtual model::CompanyInfo CompanyInfo() const = 0;
  // Opens the book at `path` (creating it when missing) and makes it current; a non-empty
  // `copyFrom` names a book whose chart of accounts a new book starts with.
  virtual Status Open(const std::string& path, const std::string& copyFrom) = 0;
  // Why Open would refuse these paths before creating anything: what stands at `path` is not
  // a book file, or `copyFrom` (when not empty) is missing or not a book file.
  virtual Status CheckOpenable(const std::string& path, const std::string& copyFrom) const = 0;
  // The recent books; nullopt when the list cannot be read.
  virtual std::optional<std::vector<model::RecentBookEntry>> RecentBooks() const = 0;
  // The open book's settings; null before a book is open.
  virtual std::shared_ptr<store::SettingsStore> SettingsStore() const = 0;

  // The book files of the folder `dir` names (empty: the open book's folder; "~": home).
  virtual Result<std::vector<model::BookFile>> ListBooks(const std::string& dir) const = 0;
  // The folders and book files of the folder `dir` names, for picking a book.
  virtual Result<model::BrowseResponse> Browse(const std::string& dir) const = 0;
  // Copies the open book for a backup whose archive holds one entry, `bookName` + ".db".
  // The copy is made now, so its failures come before anything is streamed; a book
  // switch afterwards does not touch it.
  virtual Result<std::shared_ptr<BookBackup>> prepareBackup(const std::string& bookName) const = 0;
};

}  // namespace tallyfox::handler
