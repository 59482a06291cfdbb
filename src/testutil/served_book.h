// Test helper: a temporary book served through the application object, with plain SQL beside.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "db/database.h"
#include "testutil/http.h"

namespace tallyfox::testutil {

// A seeded book behind the real router and wiring; recent books go to a scoped config folder.
class ServedBook {
 public:
  struct Reply {
    int status = 0;
    std::string raw;      // the body as sent, for bytes and key order
    nlohmann::json body;  // null when the answer is not JSON
  };

  ServedBook() {
    auto opened = app_.Open(path());
    EXPECT_TRUE(opened.has_value()) << opened.error().message;
    sql_ = db::Database::create(path());
  }
  ~ServedBook() {
    sql_->close();
    app_.Close();
  }
  ServedBook(const ServedBook&) = delete;
  ServedBook& operator=(const ServedBook&) = delete;

  std::string path() const { return config_.dir().file("book.db"); }

  // Opens the book again, as a restart of the program would.
  void reopen() {
    auto opened = app_.Open(path());
    EXPECT_TRUE(opened.has_value()) << opened.error().message;
  }

  Reply serve(router::Request req) const {
    router::Response res;
    app_.serve(req, res);
    auto json = nlohmann::json::parse(res.body, nullptr, /*allow_exceptions=*/false);
    return {res.status, res.body, json.is_discarded() ? nlohmann::json() : json};
  }
  Reply call(std::string method, std::string target, std::string body = "") const {
    return serve(makeRequest(std::move(method), std::move(target), std::move(body)));
  }

  // Plain SQL on a second handle, for what no endpoint here can do.
  void exec(const std::string& sql) const {
    auto conn = sql_->acquire();
    ASSERT_TRUE(conn.has_value()) << conn.error().message;
    auto done = (*conn)->exec(sql);
    ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().message;
  }
  // The first column of the first row as text; empty when there is no row.
  std::string text(const std::string& sql) const {
    auto conn = sql_->acquire();
    if (!conn) return "error: " + conn.error().message;
    auto stmt = (*conn)->prepare(sql);
    if (!stmt) return "error: " + stmt.error().message;
    auto row = stmt->step();
    if (!row) return "error: " + row.error().message;
    return *row ? stmt->text(0) : std::string();
  }
  // The id of the account with `code` (the seeded chart's codes, or ones added by a test).
  int64_t accountId(const std::string& code) const {
    return std::stoll(text("SELECT id FROM accounts WHERE code = '" + code + "'"));
  }
  const std::shared_ptr<db::Database>& db() const { return sql_; }

 private:
  ScopedConfigHome config_;
  app::App app_{router::RouterOptions{}};
  std::shared_ptr<db::Database> sql_;
};

// A text field and a statement file part of a multipart form.
inline router::FormPart formField(std::string name, std::string value) {
  return {std::move(name), "", "", std::move(value)};
}
inline router::FormPart formFile(std::string content) {
  return {"file", "statement.csv", "text/csv", std::move(content)};
}

// A multipart form request to `target` with these parts (a part with a file name is a file).
inline router::Request makeFormRequest(std::string target, std::vector<router::FormPart> parts) {
  auto req = makeRequest("POST", std::move(target));
  req.headers.emplace_back("Content-Type", "multipart/form-data; boundary=tallyfox");
  req.form = std::move(parts);
  return req;
}

}  // namespace tallyfox::testutil
