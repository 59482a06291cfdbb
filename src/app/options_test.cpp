/*
 * Checks parseOptions against tables of accepted and refused arguments, chooseBookPath against a
 * scratch recent-books list, and browserURL for local, wildcard and named hosts.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/recent.h"
#include "testutil/http.h"

namespace tallyfox::app {
namespace {

TEST(ParseOptions, ReadsTheThreeOptionsInEveryForm) {
  struct Case {
    std::vector<std::string> args;
    std::string addr;
    std::string db;
    bool dev;
    bool dbSet;
  };
  // The "extra" case shows parsing stops at the first non-flag, so the later -db is never read;
  // "--" does the same before the flags that follow it.
  const Case kCases[] = {
      {{}, "127.0.0.1:3000", "tallyfox.db", false, false},
      {{"-addr", ":8080"}, ":8080", "tallyfox.db", false, false},
      {{"--addr=:8080", "-dev"}, ":8080", "tallyfox.db", true, false},
      {{"-db", "tallyfox.db"}, "127.0.0.1:3000", "tallyfox.db", false, true},
      {{"--db", "/tmp/a.db", "-dev=true"}, "127.0.0.1:3000", "/tmp/a.db", true, true},
      {{"-dev=false", "-db=b.db"}, "127.0.0.1:3000", "b.db", false, true},
      {{"-dev", "extra", "-db", "ignored.db"}, "127.0.0.1:3000", "tallyfox.db", true, false},
      {{"--", "-db", "x.db"}, "127.0.0.1:3000", "tallyfox.db", false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto parsed = parseOptions(c.args);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    const auto& options = std::get<Options>(parsed);
    EXPECT_EQ(options.addr, c.addr);
    EXPECT_EQ(options.db, c.db);
    EXPECT_EQ(options.dev, c.dev);
    EXPECT_EQ(options.dbSet, c.dbSet);
  }
}

TEST(ParseOptions, EndsTheProcessForHelpAndBadOptions) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string firstLine;
  };
  const Case kCases[] = {
      {{"-h"}, 0, "Usage of tallyfox:"},
      {{"--help"}, 0, "Usage of tallyfox:"},
      {{"-port", "1"}, 2, "flag provided but not defined: -port"},
      {{"-addr"}, 2, "flag needs an argument: -addr"},
      {{"-dev=maybe"}, 2, "invalid boolean value \"maybe\" for -dev: parse error"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto parsed = parseOptions(c.args);
    ASSERT_TRUE(std::holds_alternative<Exit>(parsed));
    const auto& exit = std::get<Exit>(parsed);
    EXPECT_EQ(exit.status, c.status);
    EXPECT_EQ(exit.message.substr(0, exit.message.find('\n')), c.firstLine);
    // Every refusal, and help too, carries the usage text, which includes the db default.
    EXPECT_NE(exit.message.find("SQLite database path (default \"tallyfox.db\")"),
              std::string::npos);
  }
}

TEST(ChooseBookPath, PrefersExplicitThenTheMostRecentExistingBook) {
  // A scratch config home keeps AddRecent away from the user's own recent list.
  testutil::ScopedConfigHome config;
  const auto& dir = config.dir();
  Options defaults;
  EXPECT_EQ(chooseBookPath(defaults), "tallyfox.db") << "no recent file";

  std::string older = dir.file("older.db"), newer = dir.file("newer.db");
  std::ofstream(older) << "";
  std::ofstream(newer) << "";
  ASSERT_TRUE(AddRecent(older));
  ASSERT_TRUE(AddRecent(newer));
  EXPECT_EQ(chooseBookPath(defaults), newer);

  // dbSet alone wins over the recent list, even when db still holds its default value.
  Options explicitDefault;
  explicitDefault.dbSet = true;
  EXPECT_EQ(chooseBookPath(explicitDefault), "tallyfox.db");

  // Once the newest entry's file is gone the default is chosen, although the older entry's file
  // still exists.
  std::filesystem::remove(newer);
  EXPECT_EQ(chooseBookPath(defaults), "tallyfox.db") << "only the most recent entry counts";
}

TEST(BrowserURL, OpensLocalhostForLocalAndWildcardHosts) {
  struct Case {
    const char* addr;
    const char* url;
  };
  // Loopback and wildcard hosts, bracketed IPv6 included, open as localhost; a named IPv6 host
  // keeps its brackets.
  const Case kCases[] = {
      {":3000", "http://localhost:3000"},          {"127.0.0.1:3000", "http://localhost:3000"},
      {"0.0.0.0:8080", "http://localhost:8080"},   {"[::]:8080", "http://localhost:8080"},
      {"books.lan:8080", "http://books.lan:8080"}, {"[fd00::1]:8080", "http://[fd00::1]:8080"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.addr);
    EXPECT_EQ(browserURL(c.addr), c.url);
  }
}

}  // namespace
}  // namespace tallyfox::app
