/*
 * Tests the book listing, folder browsing and folder-text resolution against a temporary folder of
 * books, other files and sub-folders, with acme.db as the open book. The fixture's files each hold
 * the single byte "x", which the listing never inspects. Results are copied into small structs
 * with defaulted equality, so one EXPECT_EQ checks every field and the order of the entries. The
 * resolveFolder cases set HOME per case through a scoped environment override, so each case sees
 * only its own home folder.
 */
#include "app/book_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testutil/scoped_env.h"
#include "testutil/temp_dir.h"

namespace tallyfox::app {
namespace {

namespace fs = std::filesystem;

struct Listed {
  std::string name;
  std::string path;
  bool active;
  bool operator==(const Listed&) const = default;
};

struct Browsed {
  std::string name;
  bool isDir;
  std::string path;
  bool active;
  bool operator==(const Browsed&) const = default;
};

// Keeps the listing's order, so a comparison with the wanted vector also checks the sort.
std::vector<Listed> listed(const std::vector<model::BookFile>& books) {
  std::vector<Listed> out;
  for (const auto& b : books) out.push_back({b.name, b.path, b.active});
  return out;
}

std::vector<Browsed> browsed(const std::vector<model::BrowseEntry>& entries) {
  std::vector<Browsed> out;
  for (const auto& e : entries) out.push_back({e.name, e.isDir, e.path, e.active});
  return out;
}

// A folder of books, other files and sub-folders, with acme.db the open book.
class BookFolder : public ::testing::Test {
 protected:
  // Each name exercises one rule: "Books.DB" fails the case-sensitive ".db" ending, notes.txt is
  // no book, .hidden.db is listed but never browsed, and .git is a hidden folder that browsing
  // skips.
  BookFolder() {
    for (const char* name : {"acme.db", "Zeta.db", "notes.txt", ".hidden.db", "Books.DB"})
      std::ofstream(dir_.file(name)) << "x";
    fs::create_directory(dir_.path() / "data");
    fs::create_directory(dir_.path() / ".git");
  }

  std::string folder() const { return dir_.path().string(); }
  std::string openPath() const { return dir_.file("acme.db"); }

  testutil::TempDir dir_;
};

TEST_F(BookFolder, ListBooksGivesEveryDbFileInByteOrder) {
  // Byte order puts '.' (0x2E) before 'Z' (0x5A) before 'a' (0x61), so ".hidden" comes first and
  // "acme" last.
  std::vector<Listed> want = {
      {".hidden", dir_.file(".hidden.db"), false},
      {"Zeta", dir_.file("Zeta.db"), false},
      {"acme", dir_.file("acme.db"), true},
  };
  // The folder itself, empty text (which resolves to the open book's folder) and the folder with a
  // trailing slash must all give identical paths, so the trailing slash must not show up in them.
  for (const std::string& text : {folder(), std::string(), folder() + "/"}) {
    SCOPED_TRACE(text);
    auto books = listBookFiles(text, openPath());
    ASSERT_TRUE(books) << books.error().message;
    EXPECT_EQ(listed(*books), want);
  }
}

TEST_F(BookFolder, BrowseShowsVisibleFoldersThenBooks) {
  auto shown = browseFolder(folder(), openPath());
  ASSERT_TRUE(shown) << shown.error().message;
  EXPECT_EQ(shown->path, folder());
  EXPECT_EQ(shown->parent, dir_.path().parent_path().string());
  // "data" is the only folder shown because .git starts with a dot; the books follow the folders.
  std::vector<Browsed> want = {
      {"data", true, dir_.file("data"), false},
      {"Zeta", false, dir_.file("Zeta.db"), false},
      {"acme", false, dir_.file("acme.db"), true},
  };
  EXPECT_EQ(browsed(shown->entries), want);
}

TEST_F(BookFolder, BrowseSortsBooksByTheNameShown) {
  // By file name "a-b.db" comes before "a.db"; by the name shown "a" comes first.
  std::ofstream(dir_.file("data/a-b.db")) << "x";
  std::ofstream(dir_.file("data/a.db")) << "x";
  fs::create_directory(dir_.path() / "data" / "Sub");
  auto shown = browseFolder(dir_.file("data"), openPath());
  ASSERT_TRUE(shown) << shown.error().message;
  // "Sub" leads because folders always precede books, whatever their names.
  std::vector<Browsed> want = {
      {"Sub", true, dir_.file("data/Sub"), false},
      {"a", false, dir_.file("data/a.db"), false},
      {"a-b", false, dir_.file("data/a-b.db"), false},
  };
  EXPECT_EQ(browsed(shown->entries), want);
}

TEST_F(BookFolder, RelativeFolderTextKeepsListingsRelative) {
  // The listing joins this relative text with each file name, yet acme.db is still marked active,
  // because active is decided by comparing absolute paths.
  std::string relative = fs::relative(dir_.path(), fs::current_path()).string();
  auto books = listBookFiles(relative, openPath());
  ASSERT_TRUE(books) << books.error().message;
  ASSERT_EQ(books->size(), 3u);
  // Index 2 is acme.db, the last of the three in byte order.
  EXPECT_EQ((*books)[2].path, relative + "/acme.db");
  EXPECT_TRUE((*books)[2].active);

  // Browsing makes the folder absolute, so its paths are absolute even for relative text; its last
  // entry is acme.db because "acme" sorts after "Zeta".
  auto shown = browseFolder(relative, openPath());
  ASSERT_TRUE(shown) << shown.error().message;
  EXPECT_EQ(shown->path, folder());
  EXPECT_EQ(shown->entries.back().path, openPath());
}

TEST_F(BookFolder, TildeNamesTheHomeFolder) {
  testutil::ScopedEnv home("HOME", folder());
  auto books = listBookFiles("~", openPath());
  ASSERT_TRUE(books) << books.error().message;
  EXPECT_EQ(books->size(), 3u);

  // The trailing slash is dropped from the shown path, and the parent is the home folder itself;
  // data has no entries in this test.
  auto shown = browseFolder("~/data/", openPath());
  ASSERT_TRUE(shown) << shown.error().message;
  EXPECT_EQ(shown->path, dir_.file("data"));
  EXPECT_EQ(shown->parent, folder());
  EXPECT_TRUE(shown->entries.empty());
}

TEST(ResolveFolder, FolderTexts) {
  struct Case {
    const char* name;
    std::optional<std::string> home;
    std::string text;
    std::string openPath;
    std::string want;
  };
  // "~/" joins home with an empty rest and gives home itself; "~other/x" does not start with "~/"
  // and stays as it is.
  const Case kCases[] = {
      {"empty is the open book's folder", "/home/me", "", "/books/acme.db", "/books"},
      {"empty with a book at the root", "/home/me", "", "/acme.db", "/"},
      {"empty with no book open", "/home/me", "", "", "."},
      {"tilde alone", "/home/me", "~", "/books/acme.db", "/home/me"},
      {"tilde slash", "/home/me", "~/", "/books/acme.db", "/home/me"},
      {"tilde path is joined and cleaned", "/home/me", "~/a//b/../c/", "", "/home/me/a/c"},
      {"tilde user form is not expanded", "/home/me", "~other/x", "", "~other/x"},
      {"other text unchanged", "/home/me", "some/./dir/", "", "some/./dir/"},
      {"no home folder", std::nullopt, "~/x", "", "~/x"},
      {"empty home folder", "", "~", "", "~"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testutil::ScopedEnv home("HOME", c.home);
    EXPECT_EQ(resolveFolder(c.text, c.openPath), c.want);
  }
}

// The parent of "/" is "/" itself, so it is cleared; the first entry's path must be "/" plus its
// name, with no doubled slash.
TEST(BrowseFolder, RootHasNoParent) {
  auto shown = browseFolder("/", "");
  ASSERT_TRUE(shown) << shown.error().message;
  EXPECT_EQ(shown->path, "/");
  EXPECT_EQ(shown->parent, "");
  ASSERT_FALSE(shown->entries.empty());
  EXPECT_EQ(shown->entries.front().path, "/" + shown->entries.front().name);
}

// Both calls fail in readFolder, which prefixes every failure with "read directory: ".
TEST(BookFiles, MissingFolderFailsToRead) {
  testutil::TempDir dir;
  std::string missing = dir.file("missing");
  auto books = listBookFiles(missing, "");
  ASSERT_FALSE(books);
  EXPECT_TRUE(books.error().message.starts_with("read directory: ")) << books.error().message;
  auto shown = browseFolder(missing, "");
  ASSERT_FALSE(shown);
  EXPECT_TRUE(shown.error().message.starts_with("read directory: ")) << shown.error().message;
}

}  // namespace
}  // namespace tallyfox::app
