// What the company endpoints need from the application object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/company.h"
#include "store/settings_store.h"
#include "util/result.h"

namespace tallyfox::handler {

// Implemented by app::App; every operation is safe to call from any request thread.
class CompanyService {
 public:
  virtual ~CompanyService() = default;

  // The open book's name and path; the business name is left empty.
  virtual model::CompanyInfo CompanyInfo() const = 0;
  // Opens the book at `path` (creating it when missing) and makes it current; a non-empty
  // `copyFrom` names a book whose chart of accounts a new book starts with.
  virtual Status Open(const std::string& path, const std::string& copyFrom) = 0;
  // The recent books; nullopt when the list cannot be read.
  virtual std::optional<std::vector<model::RecentBookEntry>> RecentBooks() const = 0;
  // The open book's settings; null before a book is open.
  virtual std::shared_ptr<store::SettingsStore> SettingsStore() const = 0;
};

}  // namespace tallyfox::handler
