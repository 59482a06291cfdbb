/*
 * Drives the company and settings endpoints through a whole app::App, with a temporary config home
 * and acme.db opened in its folder before each test. call builds a request, serves it and returns
 * the status and raw body, so the tests check exact wire output, trailing newline included. Most
 * tests are tables of cases, each named by SCOPED_TRACE. They cover business-name edits, the
 * client-only settings, writes from a second SQLite connection, opening, copying and refusing
 * books, book switches under concurrent requests, and an unreadable recent list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/app.h"
#include "app/recent.h"
#include "db/sqlite.h"
#include "testutil/http.h"

namespace tallyfox::handler {
namespace {

using nlohmann::json;

struct Answer {
  int status;
  std::string body;
  // nlohmann's parse throws on a body that is not JSON, which fails the test.
  json value() const { return json::parse(body); }
};

class CompanyEndpoints : public ::testing::Test {
 protected:
  // If the book cannot be opened, the ASSERT stops the test before any call runs.
  void SetUp() override { ASSERT_TRUE(app_.Open(dir().file("acme.db"))); }

  Answer call(const std::string& method, const std::string& target, const std::string& body = "") {
    auto req = testutil::makeRequest(method, target, body);
    router::Response res;
    app_.serve(req, res);
    return {res.status, res.body};
  }

  const testutil::TempDir& dir() const { return config_.dir(); }

  // Declared before app_, so the config home is set up before the app is built and torn down after
  // it.
  testutil::ScopedConfigHome config_;
  app::App app_{router::RouterOptions{}};
};

TEST_F(CompanyEndpoints, ShowsAndEditsTheBusinessName) {
  auto info = call("GET", "/api/company");
  EXPECT_EQ(info.status, 200);
  // The name is the file name without ".db", and business_name starts as "" before any write.
  EXPECT_EQ(info.body, "{\"name\":\"acme\",\"path\":\"" + dir().file("acme.db") +
                           "\",\"business_name\":\"\"}\n");

  struct Case {
    const char* body;
    int status;
    const char* businessName;  // stored afterwards
    const char* error;
  };
  // The cases run in order, and each checks the name stored afterwards. Refused and name-less
  // updates must therefore keep the earlier name; only the last case clears it.
  const Case kCases[] = {
      {R"({"business_name":"Acme <Tools> & Co"})", 200, "Acme <Tools> & Co", ""},
      {"{}", 200, "Acme <Tools> & Co", ""},
      {R"({"business_name":null,"other":1})", 200, "Acme <Tools> & Co", ""},
      {R"({"business_name":42})", 400, "Acme <Tools> & Co", "invalid JSON"},
      {"{not json", 400, "Acme <Tools> & Co", "invalid JSON"},
      {R"({"business_name":""})", 200, "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.body);
    auto answer = call("PUT", "/api/company", c.body);
    EXPECT_EQ(answer.status, c.status);
    // An empty error text skips the check of the error member.
    if (*c.error) {
      EXPECT_EQ(answer.value()["error"], c.error);
    }
    EXPECT_EQ(call("GET", "/api/company").value()["business_name"], c.businessName);
  }
  call("PUT", "/api/company", R"({"business_name":"a<b"})");
  EXPECT_NE(call("GET", "/api/company").body.find("\"a\\u003cb\""), std::string::npos);
}

TEST_F(CompanyEndpoints, KeepsTheClientsOwnSettingsOnly) {
  const std::string kDismissed = "/api/settings/getting_started_dismissed";
  auto never = call("GET", kDismissed);
  EXPECT_EQ(never.status, 200);
  EXPECT_EQ(never.body, "{\"key\":\"getting_started_dismissed\",\"value\":\"\"}\n");

  struct Case {
    const char* target;
    const char* body;
    int status;
    const char* error;
  };
  // The first case stores "1"; the refused cases after it must leave that value, which is checked
  // below.
  const Case kCases[] = {
      {"/api/settings/getting_started_dismissed", R"({"value":"1"})", 200, ""},
      {"/api/settings/getting_started_dismissed", R"({"value":"yes"})", 400,
       "invalid value for getting_started_dismissed"},
      {"/api/settings/getting_started_dismissed", R"({"value":1})", 400, "invalid JSON"},
      {"/api/settings/getting_started_dismissed", "{}", 400, "invalid JSON"},
      // Settings that steer imports are the program's own, not the client's.
      {"/api/settings/business_name", R"({"value":"1"})", 404, "unknown setting"},
      {"/api/settings/chase_credit_old_sign_through_import", R"({"value":"1"})", 404,
       "unknown setting"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.body);
    auto answer = call("PUT", c.target, c.body);
    EXPECT_EQ(answer.status, c.status);
    if (*c.error) {
      EXPECT_EQ(answer.value()["error"], c.error);
    }
  }
  EXPECT_EQ(call("GET", kDismissed).value()["value"], "1");
  // Reading an import setting is refused too, not just writing one.
  EXPECT_EQ(call("GET", "/api/settings/chase_credit_old_sign_through_import").status, 404);
  // The refused PUT to /api/settings/business_name did not touch the business name.
  EXPECT_EQ(call("GET", "/api/company").value()["business_name"], "");
}

TEST_F(CompanyEndpoints, SeesTheBusinessNameAnotherProgramWrote) {
  auto other = db::Connection::open(dir().file("acme.db"), false);
  ASSERT_TRUE(other);
  // Each write follows a read, so the name read before is the one kept when the other writes.
  const char* kWrites[] = {
      "INSERT INTO settings (key, value) VALUES ('business_name', 'Acme')",
      "UPDATE settings SET value = 'Acme' || 'e' WHERE key = 'business_name'",
      "UPDATE settings SET value = 'Bcmee' WHERE key = 'business_name'",
      "DELETE FROM settings WHERE key = 'business_name'",
  };
  const char* kShown[] = {"Acme", "Acmee", "Bcmee", ""};
  // Every GET shows the other connection's latest write, including "" after the delete, so the
  // name is read from the store each time.
  for (size_t i = 0; i < std::size(kWrites); ++i) {
    SCOPED_TRACE(kWrites[i]);
    (void)call("GET", "/api/company");
    ASSERT_TRUE((*other)->exec(kWrites[i]));
    EXPECT_EQ(call("GET", "/api/company").value()["business_name"], kShown[i]);
  }
  call("PUT", "/api/company", R"({"business_name":"Ours"})");
  ASSERT_TRUE((*other)->exec("UPDATE settings SET value = 'Theirs' WHERE key = 'business_name'"));
  // A name this handler stored is replaced by the other connection's later write.
  EXPECT_EQ(call("GET", "/api/company").value()["business_name"], "Theirs");
}

TEST_F(CompanyEndpoints, OpensNewAndCopiedBooks) {
  call("PUT", "/api/company", R"({"business_name":"Acme"})");
  std::string fresh = dir().file("fresh.db");
  auto opened = call("POST", "/api/company/open", json{{"path", fresh}}.dump());
  ASSERT_EQ(opened.status, 200) << opened.body;
  // business_name is "" because the business name set on acme.db stays with that book.
  EXPECT_EQ(opened.value(), (json{{"name", "fresh"}, {"path", fresh}, {"business_name", ""}}));
  EXPECT_EQ(call("GET", "/api/company").value()["business_name"], "") << "each book has its own";

  auto recent = call("GET", "/api/company/recent").value();
  // The newly opened book comes first and is marked active.
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0]["path"], fresh);
  EXPECT_EQ(recent[0]["active"], true);
  EXPECT_EQ(recent[1]["active"], false);
  EXPECT_EQ(recent[1]["exists"], true);
  // 20 characters is the length of an ISO 8601 UTC time with whole seconds and a trailing Z.
  EXPECT_EQ(recent[0]["opened_at"].get<std::string>().size(), 20u) << "whole seconds, UTC";

  std::filesystem::remove(dir().file("acme.db"));
  // A removed book stays in the list, now with exists false.
  EXPECT_EQ(call("GET", "/api/company/recent").value()[1]["exists"], false);
}

TEST_F(CompanyEndpoints, RefusesBadOpensAndKeepsTheCurrentBook) {
  const std::string notes = "just some notes, not a book at all, really not";
  const std::string notABook = dir().file("notes.txt");
  std::ofstream(notABook) << notes;
  const std::string fifo = dir().file("pipe.db");
  // A named pipe gives a path that is neither a folder nor a regular file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string copy = dir().file("copy.db");
  struct Case {
    std::string body;
    int status;
    std::string errorStart;
  };
  // The missing folder passes CheckOpenable and fails inside Open, hence 500; "[1]" fails
  // parseObject because it is not an object.
  const Case kCases[] = {
      {"[1]", 400, "invalid JSON"},
      {R"({"path":""})", 400, "path is required"},
      {json{{"path", dir().file("missing/folder/x.db")}}.dump(), 500,
       "pragma \"PRAGMA journal_mode=DELETE\": "},
      {json{{"path", notABook}}.dump(), 400, "not a book file: " + notABook},
      {json{{"path", dir().path().string()}}.dump(), 400,
       "not a regular file: " + dir().path().string()},
      {json{{"path", fifo}}.dump(), 400, "not a regular file: " + fifo},
      {json{{"path", copy}, {"copy_accounts_from", notABook}}.dump(), 400,
       "not a book file: " + notABook},
      {json{{"path", copy}, {"copy_accounts_from", fifo}}.dump(), 400,
       "not a regular file: " + fifo},
      {json{{"path", copy}, {"copy_accounts_from", dir().file("typo.db")}}.dump(), 400,
       "copy source not found: " + dir().file("typo.db")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.body);
    auto answer = call("POST", "/api/company/open", c.body);
    EXPECT_EQ(answer.status, c.status);
    // rfind(prefix, 0) == 0 checks that the error starts with the prefix, since some messages go
    // on past it.
    EXPECT_EQ(answer.value()["error"].get<std::string>().rfind(c.errorStart, 0), 0u) << answer.body;
    // After every refusal, acme is still the open book.
    EXPECT_EQ(call("GET", "/api/company").value()["name"], "acme");
  }
  // Nothing was created, and what was refused is as it was.
  EXPECT_FALSE(std::filesystem::exists(copy));
  std::ifstream kept(notABook);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), notes);
}

// A copied book appears whole under its name, with nothing left beside it; an empty file
// is a new book.
TEST_F(CompanyEndpoints, CopiedBooksAppearWhole) {
  const std::string copy = dir().file("copy.db");
  auto opened = call("POST", "/api/company/open",
                     json{{"path", copy}, {"copy_accounts_from", dir().file("acme.db")}}.dump());
  ASSERT_EQ(opened.status, 200) << opened.body;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir().path()))
    names.push_back(entry.path().filename().string());
  // No temporary ".copying-" file is left beside the copy.
  EXPECT_TRUE(std::ranges::none_of(
      names, [](const std::string& name) { return name.find(".copying-") != std::string::npos; }));
  EXPECT_TRUE(std::filesystem::exists(copy));

  const std::string empty = dir().file("empty.db");
  // This creates a zero-length file, which opens as a new book.
  std::ofstream{empty};
  EXPECT_EQ(call("POST", "/api/company/open", json{{"path", empty}}.dump()).status, 200);
}

TEST_F(CompanyEndpoints, RequestsRunningThroughBookSwitchesFinishCleanly) {
  // A request that began before a switch holds the previous book's objects.
  auto previousSettings = app_.SettingsStore();
  ASSERT_TRUE(app_.Open(dir().file("other.db")));
  auto late = previousSettings->Get("business_name");
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().message, "sql: database is closed");

  std::atomic<bool> switching{true};
  std::atomic<int> unclear{0};
  // The writer keeps sending PUTs while the main thread switches books 20 times. Each answer must
  // be 200 or the closed-database 500.
  std::thread writer([&] {
    while (switching) {
      auto answer = call("PUT", "/api/company", R"({"business_name":"Busy"})");
      bool clear = answer.status == 200 ||
                   (answer.status == 500 && answer.value()["error"] == "sql: database is closed");
      if (!clear) ++unclear;
    }
  });
  for (int i = 0; i < 20; ++i) {
    // i = 0 opens other.db and i = 19 opens acme.db, so acme is the open book at the end.
    auto opened = app_.Open(dir().file(i % 2 ? "acme.db" : "other.db"));
    EXPECT_TRUE(opened.has_value()) << opened.error().message;
  }
  switching = false;
  writer.join();
  EXPECT_EQ(unclear, 0);
  EXPECT_EQ(call("GET", "/api/company").value()["name"], "acme");
}

TEST(CompanyRecent, AnswersNullWhenTheListIsUnreadable) {
  testutil::ScopedConfigHome config;
  app::App app{router::RouterOptions{}};
  ASSERT_TRUE(app.Open(config.dir().file("book.db")));
  // This overwrites the recent list with invalid JSON, which RecentBooks cannot read.
  std::ofstream(app::recentFilePath()) << "{broken";
  auto req = testutil::makeRequest("GET", "/api/company/recent");
  router::Response res;
  app.serve(req, res);
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, "null\n");
}

}  // namespace
}  // namespace tallyfox::handler
