// Test helper: requests served by an App over a temporary book that the test fills with SQL.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "app/app.h"
#include "testutil/http.h"
#include "testutil/temp_book.h"

namespace tallyfox::testutil {

struct Answer {
  int status = 0;
  std::string body;
};

// The book is seeded and opened through App, with recent books kept in a scratch folder.
class AppBook {
 public:
  AppBook() {
    if (auto opened = app_.Open(book_.path()); !opened) ADD_FAILURE() << opened.error().message;
  }
  ~AppBook() { app_.Close(); }
  AppBook(const AppBook&) = delete;
  AppBook& operator=(const AppBook&) = delete;

  TempBook& book() { return book_; }

  Answer call(const std::string& method, const std::string& target) {
    auto req = makeRequest(method, target);
    router::Response res;
    app_.serve(req, res);
    return {res.status, res.body};
  }

 private:
  ScopedConfigHome config_;
  TempBook book_;
  app::App app_{router::RouterOptions{}};
};

}  // namespace tallyfox::testutil
