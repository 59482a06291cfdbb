// Everything built for one open book: the handle, the stores, the handler groups, the router.
#pragma once

#include <memory>
#include <string>

#include "db/database.h"
#include "handler/company_service.h"
#include "router/router.h"
#include "store/forecast_store.h"
#include "store/settings_store.h"

namespace tallyfox::app {

// Immutable once built; requests share it through a shared_ptr, so a request that started
// before a book switch finishes on the stack it began with. The book's handle stays usable
// until the stack's last holder lets go, and is closed then: a switch never closes the handle
// under a running request.
struct BookStack {
  ~BookStack();

  std::string path;  // absolute path of the book file
  std::shared_ptr<db::Database> db;
  std::shared_ptr<store::SettingsStore> settings;
  std::shared_ptr<store::ForecastStore> forecast;  // told of every change this program commits
  std::unique_ptr<router::Router> router;
};

// Builds a fresh stack over an opened, seeded book. `company` is the application object
// the company endpoints reach; it must outlive the stack.
std::shared_ptr<const BookStack> buildBookStack(std::string path, std::shared_ptr<db::Database> db,
                                                handler::CompanyService& company,
                                                const router::RouterOptions& routerOptions);

}  // namespace tallyfox::app
