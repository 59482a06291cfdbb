// Test helper: a temporary book opened through the application object, driven by API calls.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "db/database.h"
#include "testutil/temp_dir.h"

namespace tallyfox::testutil {

// A seeded book behind the real router and wiring. The recent-books file goes to a folder
// inside the temporary folder; the caller's XDG_CONFIG_HOME is restored at the end.
class ApiBook {
 public:
  struct Reply {
    int status = 0;
    nlohmann::json body;  // null when the answer is not JSON
    std::string raw;      // the body as sent, for key order
  };

  ApiBook() : app_(router::RouterOptions{}) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
    ::setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
    auto opened = app_.Open(path());
    EXPECT_TRUE(opened.has_value()) << opened.error().message;
    sql_ = db::Database::create(path());
  }
  ~ApiBook() {
    sql_->close();
    app_.Close();
    if (oldConfig_) {
      ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }
  ApiBook(const ApiBook&) = delete;
  ApiBook& operator=(const ApiBook&) = delete;

  std::string path() const { return dir_.file("book.db"); }

  // One request to "/api" + `target` ("/accounts?type=asset"); query values are taken
  // as written, without decoding.
  Reply call(std::string_view method, std::string_view target, std::string_view body = "") const {
    router::Request req;
    req.method = method;
    req.target = "/api" + std::string(target);
    auto query = req.target.find('?');
    req.path = req.target.substr(0, query);
    if (query != std::string::npos) addQuery(req, std::string_view(req.target).substr(query + 1));
    req.headers = {{"Host", "localhost"}};
    req.body = body;
    router::Response res;
    app_.serve(req, res);
    auto json = nlohmann::json::parse(res.body, nullptr, /*allow_exceptions=*/false);
    return {res.status, json.is_discarded() ? nlohmann::json() : json, res.body};
  }
  Reply get(std::string_view target) const { return call("GET", target); }
  Reply post(std::string_view target, const nlohmann::json& body) const {
    return call("POST", target, body.dump());
  }
  Reply put(std::string_view target, const nlohmann::json& body) const {
    return call("PUT", target, body.dump());
  }
  Reply patch(std::string_view target, const nlohmann::json& body) const {
    return call("PATCH", target, body.dump());
  }

  // Creates an account through the API; returns its id (0 on failure, which is reported).
  int64_t addAccount(const std::string& code, const std::string& type,
                     const std::string& name = "Test account") const {
    auto reply = post("/accounts", {{"code", code}, {"name", name}, {"account_type", type}});
    EXPECT_EQ(reply.status, 201) << reply.raw;
    return reply.body.value("id", int64_t{0});
  }
  // Posts an entry through the API; `lines` holds {account_id, debit, credit[, memo]}
  // objects. Returns the entry as answered.
  nlohmann::json addEntry(const std::string& date, const std::string& memo,
                          const nlohmann::json& lines) const {
    auto reply = post("/journal-entries", {{"date", date}, {"memo", memo}, {"lines", lines}});
    EXPECT_EQ(reply.status, 201) << reply.raw;
    return reply.body;
  }

  // Plain SQL on a second handle, for what no endpoint here can do.
  void exec(const std::string& sql) const {
    auto conn = sql_->acquire();
    ASSERT_TRUE(conn.has_value()) << conn.error().message;
    auto done = (*conn)->exec(sql);
    ASSERT_TRUE(done.has_value()) << done.error().message;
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

  // Every stored entry, line and account in one text, to show that a refused request
  // changed nothing.
  std::string bookState() const {
    return text(
        "SELECT (SELECT COALESCE(group_concat(id || ',' || date || ',' || memo || ',' || source || "
        "',' || COALESCE(ref_entry_id, ''), ';'), '') FROM journal_entries) || '|' || "
        "(SELECT COALESCE(group_concat(id || ',' || entry_id || ',' || account_id || ',' || debit "
        "|| ',' || credit || ',' || memo || ',' || recon_status, ';'), '') FROM journal_lines) || "
        "'|' || (SELECT group_concat(id || ',' || code || ',' || name || ',' || account_type || "
        "',' || COALESCE(parent_id, '') || ',' || placeholder || ',' || active || ',' || "
        "updated_at, ';') FROM accounts)");
  }

 private:
  static void addQuery(router::Request& req, std::string_view query) {
    while (!query.empty()) {
      auto pair = query.substr(0, query.find('&'));
      query.remove_prefix(std::min(query.size(), pair.size() + 1));
      auto equals = pair.find('=');
      req.query.emplace_back(
          std::string(pair.substr(0, equals)),
          equals == std::string_view::npos ? "" : std::string(pair.substr(equals + 1)));
    }
  }

  TempDir dir_;
  std::optional<std::string> oldConfig_;
  app::App app_;
  std::shared_ptr<db::Database> sql_;
};

}  // namespace tallyfox::testutil
