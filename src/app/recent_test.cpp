/*
 * Tests of the recent-books list, each run inside a fresh configuration folder from
 * ScopedConfigHome so recentFilePath points into it. They cover concurrent AddRecent calls, paths
 * that are not UTF-8, the ten-entry cap with duplicates dropped, and reading null or damaged
 * files. recentPaths is the shared helper that loads the list and keeps only the paths.
 */
#include "app/recent.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "testutil/http.h"

namespace tallyfox::app {
namespace {

// A failed load records a test failure but still returns an empty list, so the caller's own
// assertion reports as well.
std::vector<std::string> recentPaths() {
  auto books = LoadRecent();
  EXPECT_TRUE(books.has_value());
  std::vector<std::string> paths;
  for (const auto& book : books.value_or(std::vector<RecentBook>{})) paths.push_back(book.path);
  return paths;
}

// Two windows opening books at once each write the list; neither write may fail or leave a
// torn file behind.
TEST(RecentBooks, ConcurrentSavesEachSucceedAndLeaveAWholeList) {
  testutil::ScopedConfigHome config;
  const auto& dir = config.dir();
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  // 8 threads of 40 adds each make 320 racing saves that may overwrite one another. Only the final
  // count of 10 and the absence of stray files are checked, not which paths survive.
  for (int w = 0; w < 8; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 40; ++i) {
        if (!AddRecent(dir.file(fmt::format("w{}-{}.db", w, i)))) ++failures;
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(recentPaths().size(), 10u);
  std::filesystem::path file = recentFilePath();
  // Only recent.json may remain in its folder; a leftover "recent.json.XXXXXX" file from mkstemp
  // fails here.
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path(), file) << "a temporary file was left behind";
}

// A path whose bytes are not UTF-8 is saved (not a crash), readable as text, and read back
// byte for byte.
TEST(RecentBooks, KeepsPathsThatAreNotUTF8Exactly) {
  testutil::ScopedConfigHome config;
  // The lone byte \xE9 is not valid UTF-8.
  const std::string odd = config.dir().file("caf\xE9.db");
  ASSERT_TRUE(AddRecent(odd));
  ASSERT_TRUE(AddRecent(config.dir().file("plain.db")));
  EXPECT_EQ(recentPaths(), (std::vector<std::string>{config.dir().file("plain.db"), odd}));

  std::ifstream in(recentFilePath());
  auto saved = nlohmann::json::parse(in);
  // The odd path is entry 1 because plain.db was added later and went first. Its readable text has
  // the byte replaced by U+FFFD, encoded EF BF BD.
  EXPECT_EQ(saved[1]["path"], config.dir().file("caf\xEF\xBF\xBD.db"));
  EXPECT_FALSE(saved[0].contains("path_b64"));
  EXPECT_TRUE(saved[1].contains("path_b64"));
}

TEST(RecentBooks, KeepsTenMostRecentWithoutDuplicates) {
  testutil::ScopedConfigHome config;
  const auto& dir = config.dir();
  EXPECT_TRUE(recentPaths().empty()) << "a missing file is an empty list";

  // Eleven adds push book0 out when book10 goes in front, leaving book10 down to book1.
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(AddRecent(dir.file("book" + std::to_string(i) + ".db")));
  auto paths = recentPaths();
  ASSERT_EQ(paths.size(), 10u);
  EXPECT_EQ(paths.front(), dir.file("book10.db"));
  EXPECT_EQ(paths.back(), dir.file("book1.db"));

  // Re-adding a stored path moves it to the front and drops its older entry, so the count stays
  // 10.
  ASSERT_TRUE(AddRecent(dir.file("book5.db")));
  paths = recentPaths();
  ASSERT_EQ(paths.size(), 10u);
  EXPECT_EQ(paths.front(), dir.file("book5.db"));
  EXPECT_EQ(std::count(paths.begin(), paths.end(), dir.file("book5.db")), 1);

  auto books = LoadRecent();
  ASSERT_TRUE(books.has_value());
  EXPECT_EQ(books->front().name, "book5");
}

TEST(RecentBooks, ReadsNullAndReplacesADamagedFile) {
  testutil::ScopedConfigHome config;
  std::filesystem::create_directories(config.dir().path() / "tallyfox");
  std::ofstream(recentFilePath()) << "null";
  EXPECT_TRUE(recentPaths().empty());

  // An opened_at that is not RFC 3339 fails the whole load. AddRecent still succeeds, and the file
  // then holds only the new entry.
  std::ofstream(recentFilePath()) << "[{\"path\": \"/a.db\", \"opened_at\": \"yesterday\"}]";
  EXPECT_FALSE(LoadRecent().has_value());
  ASSERT_TRUE(AddRecent("/tmp/fresh.db"));
  EXPECT_EQ(recentPaths(), std::vector<std::string>{"/tmp/fresh.db"});

  std::ifstream in(recentFilePath());
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // dump(2, ' ') indents by two spaces and writes no final line feed, which the next check
  // confirms.
  EXPECT_EQ(text.substr(0, 17), "[\n  {\n    \"path\":") << "two-blank indentation";
  EXPECT_NE(text.back(), '\n');
}

}  // namespace
}  // namespace tallyfox::app
