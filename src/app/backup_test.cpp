/*
 * Tests BackupCopy against a seeded book with one balanced entry. They check the archive bytes
 * directly, then unzip and reopen the copy and compare its rows with the source. Each fixture
 * points TMPDIR at a folder of its own, so a test can assert that the backup file exists while the
 * copy lives and is gone once the copy is destroyed or make fails. The last test goes through App
 * to show that a prepared backup still holds the first book after the app opens another.
 */
#include "app/backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "db/open.h"
#include "seed/chart_of_accounts.h"
#include "testutil/scoped_env.h"
#include "testutil/temp_dir.h"
#include "testutil/zip_reader.h"

namespace tallyfox::app {
namespace {

namespace fs = std::filesystem;

// Every row of `sql`, whose one column joins what the row holds.
std::vector<std::string> rows(db::Database& db, const char* sql) {
  std::vector<std::string> out;
  auto conn = db.acquire();
  // Failures use EXPECT rather than ASSERT so the helper can still return an empty list.
  EXPECT_TRUE(conn) << conn.error().message;
  if (!conn) return out;
  auto stmt = (*conn)->prepare(sql);
  EXPECT_TRUE(stmt) << stmt.error().message;
  if (!stmt) return out;
  // step yields an error, false at the end, or true on a row; both an error and the end stop the
  // loop.
  while (auto more = stmt->step()) {
    if (!*more) break;
    out.push_back(stmt->text(0));
  }
  return out;
}

// Each row is joined into one text column with '|', so whole rows compare as strings.
constexpr const char* kAccountRows =
    "SELECT id || '|' || code || '|' || name || '|' || account_type FROM accounts ORDER BY id";
constexpr const char* kLineRows =
    "SELECT e.id || '|' || e.date || '|' || e.memo || '|' || l.account_id || '|' || l.debit || '|' "
    "|| l.credit FROM journal_lines l JOIN journal_entries e ON e.id = l.entry_id ORDER BY l.id";

std::vector<std::string> folderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// A seeded book with one entry, and a temporary folder of its own for the backup copies.
class Backup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The book lives in books_, apart from temp_, so folderNames on the temporary folder sees only
    // backup copies.
    auto opened = db::Open(books_.file("acme.db"));
    ASSERT_TRUE(opened) << opened.error().message;
    db_ = *opened;
    ASSERT_TRUE(seed::SeedAccounts(*db_));
    ASSERT_TRUE(seed::EnsureUncategorizedAccount(*db_));
    auto conn = db_->acquire();
    ASSERT_TRUE(conn);
    // One entry whose 1250 debit and 1250 credit balance, on accounts 1 and 2.
    ASSERT_TRUE((*conn)->exec(
        "INSERT INTO journal_entries (date, memo) VALUES ('2026-03-01', 'Coffee beans');"
        "INSERT INTO journal_lines (entry_id, account_id, debit) VALUES (1, 1, 1250);"
        "INSERT INTO journal_lines (entry_id, account_id, credit) VALUES (1, 2, 1250);"));
  }
  void TearDown() override {
    if (db_) db_->close();
  }

  // The archive `copy` streams, and the largest piece the sink was handed.
  static std::string stream(BackupCopy& copy, size_t& largestWrite) {
    std::string bytes;
    largestWrite = 0;
    // The sink accepts every piece by returning true.
    auto written = copy.writeTo([&](const char* data, size_t size) {
      bytes.append(data, size);
      largestWrite = std::max(largestWrite, size);
      return true;
    });
    EXPECT_TRUE(written) << written.error().message;
    return bytes;
  }

  testutil::TempDir books_;
  testutil::TempDir temp_;
  // Declared after temp_, so temp_ is constructed first and TMPDIR names a folder that already
  // exists.
  testutil::ScopedEnv tmpdir_{"TMPDIR", temp_.path().string()};
  std::shared_ptr<db::Database> db_;
};

TEST_F(Backup, UnzipsToTheSameBook) {
  auto started = std::chrono::system_clock::now();
  auto copy = BackupCopy::make(*db_, "acme");
  ASSERT_TRUE(copy) << copy.error().message;
  // The copy lands in the folder that TMPDIR names.
  EXPECT_EQ(fs::path((*copy)->path()).parent_path(), temp_.path());
  EXPECT_TRUE(fs::path((*copy)->path()).filename().string().starts_with("tallyfox-backup-"));
  size_t largestWrite = 0;
  std::string bytes = stream(**copy, largestWrite);
  // No piece handed to the sink exceeds the 4096-byte buffer.
  EXPECT_LE(largestWrite, 4096u);
  ASSERT_GE(bytes.size(), 30u);
  // A zip starts with a local file header; byte 8 is the low byte of its compression method, where
  // 8 means Deflate.
  EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_EQ(bytes[8], 8) << "the entry is compressed with Deflate";

  std::string error;
  auto entries = testutil::readZip(bytes, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(entries.size(), 1u);
  const auto& entry = entries[0];
  EXPECT_EQ(entry.name, "acme.db");
  EXPECT_EQ(entry.size, static_cast<int64_t>(entry.content.size()));
  // mkstemps creates its file with owner read and write only, which is 0600.
  EXPECT_EQ(entry.mode, 0600u) << "the copy's own mode";
  auto startedSeconds = std::chrono::system_clock::to_time_t(started);
  // The mtime is in whole seconds, so one second of slack before the start covers the truncation.
  EXPECT_GE(entry.mtime, startedSeconds - 1);
  EXPECT_LE(entry.mtime, startedSeconds + 60);

  std::string restored = books_.file("restored.db");
  std::ofstream(restored, std::ios::binary) << entry.content;
  auto reopened = db::Open(restored);
  ASSERT_TRUE(reopened) << reopened.error().message;
  // The accounts and journal lines read from the restored copy must match the source row by row.
  EXPECT_EQ(rows(**reopened, kAccountRows), rows(*db_, kAccountRows));
  EXPECT_EQ(rows(**reopened, kLineRows), rows(*db_, kLineRows));
  EXPECT_EQ(rows(**reopened, kLineRows).size(), 2u);
  (*reopened)->close();

  // copy is a Result holding a unique_ptr; reset destroys the BackupCopy, which unlinks its file.
  copy->reset();
  EXPECT_TRUE(folderNames(temp_.path()).empty()) << "the copy is removed";
}

TEST_F(Backup, EntryNameIsFlaggedUTF8) {
  auto copy = BackupCopy::make(*db_, "Café Crème");
  ASSERT_TRUE(copy) << copy.error().message;
  size_t largestWrite = 0;
  std::string bytes = stream(**copy, largestWrite);
  ASSERT_GE(bytes.size(), 30u);
  // The flag word sits little-endian at offsets 6 and 7, so 0x08 in its high byte is bit 11.
  EXPECT_TRUE(bytes[7] & 0x08) << "general purpose flag bit 11: the name is UTF-8";
  // The name length is the little-endian 16-bit field at offsets 26 and 27, and the name follows
  // the 30-byte header.
  size_t nameLength = static_cast<unsigned char>(bytes[26]) | static_cast<unsigned char>(bytes[27])
                                                                  << 8;
  EXPECT_EQ(bytes.substr(30, nameLength), "Café Crème.db");
}

TEST_F(Backup, TwoBackupsAtOnceUseTwoFiles) {
  auto first = BackupCopy::make(*db_, "acme");
  auto second = BackupCopy::make(*db_, "acme");
  ASSERT_TRUE(first && second);
  // Each make calls mkstemps, which picks a fresh name, so two live copies never share a file.
  EXPECT_NE((*first)->path(), (*second)->path());
  EXPECT_EQ(folderNames(temp_.path()).size(), 2u);
}

TEST_F(Backup, FailuresLeaveNoTemporaryFile) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    std::string wantPrefix;
  };
  // The cases break make at different stages: creating the temporary file, the VACUUM, and a
  // closed database. The closed database comes last because it leaves db_ closed for any case
  // after it.
  const Case kCases[] = {
      {"missing temporary folder", [&] { ::setenv("TMPDIR", temp_.file("missing").c_str(), 1); },
       "create temp file: "},
      // A book whose header is damaged (its change counter too, so no cache hides it): the
      // engine refuses to read it.
      {"copy refused",
       [&] {
         // Overwrites the first 100 bytes of the book file with 'x'.
         std::fstream book(db_->path(), std::ios::in | std::ios::out | std::ios::binary);
         book << std::string(100, 'x');
       },
       "vacuum into: "},
      {"closed database", [&] { db_->close(); }, "vacuum into: sql: database is closed"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    c.breakIt();
    auto copy = BackupCopy::make(*db_, "acme");
    ASSERT_FALSE(copy);
    EXPECT_TRUE(copy.error().message.starts_with(c.wantPrefix)) << copy.error().message;
    ::setenv("TMPDIR", temp_.path().c_str(), 1);
    // Whether make failed before or after creating its file, the folder must be empty.
    EXPECT_TRUE(folderNames(temp_.path()).empty());
  }
}

// 5000 rows of 128 hex characters from random bytes compress poorly. The archive must therefore
// flush its buffer while the entry is written, which is where the failing sink is first called.
TEST_F(Backup, AGoneClientStopsTheStream) {
  // Enough incompressible memos that the archive outgrows the write buffer.
  ASSERT_TRUE(
      (*db_->acquire())
          ->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                 "INSERT INTO journal_entries (date, memo) SELECT '2026-03-02', "
                 "hex(randomblob(64)) FROM n"));
  auto copy = BackupCopy::make(*db_, "acme");
  ASSERT_TRUE(copy) << copy.error().message;
  int writes = 0;
  auto written = (*copy)->writeTo([&](const char*, size_t) {
    ++writes;
    // Refusing the first piece stands for a client that went away.
    return false;
  });
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().message.starts_with("write zip entry: ")) << written.error().message;
  EXPECT_EQ(writes, 1) << "nothing more is written after the failure";
  copy->reset();
  EXPECT_TRUE(folderNames(temp_.path()).empty());
}

TEST(AppBackup, KeepsTheBookItCopiedAcrossASwitch) {
  testutil::TempDir dir;
  // The app's configuration home is pointed inside the test folder.
  testutil::ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
  App app(router::RouterOptions{});
  // Before any Open there is no stack, so prepareBackup fails without copying.
  EXPECT_EQ(app.prepareBackup("none").error().message, "no database open");

  ASSERT_TRUE(app.Open(dir.file("first.db")));
  ASSERT_TRUE(app.SettingsStore()->Set(store::kBusinessNameKey, "First Co"));
  // The VACUUM runs here, while the first book is current.
  auto backup = app.prepareBackup("first");
  ASSERT_TRUE(backup) << backup.error().message;
  // Opening the second book swaps the stack; the backup made earlier keeps its own file.
  ASSERT_TRUE(app.Open(dir.file("second.db")));

  std::string bytes;
  auto written = (*backup)->writeTo([&](const char* data, size_t size) {
    bytes.append(data, size);
    return true;
  });
  ASSERT_TRUE(written) << written.error().message;
  std::string error;
  auto entries = testutil::readZip(bytes, error);
  ASSERT_EQ(entries.size(), 1u) << error;
  std::ofstream(dir.file("restored.db"), std::ios::binary) << entries[0].content;
  auto restored = db::Open(dir.file("restored.db"));
  ASSERT_TRUE(restored) << restored.error().message;
  // Finding the business name set on the first book shows that the archive holds the first book,
  // not the second.
  EXPECT_EQ(store::SettingsStore(*restored).Get(store::kBusinessNameKey).value_or(""), "First Co");
  (*restored)->close();
  // Closes the second book's database.
  app.Close();
}

}  // namespace
}  // namespace tallyfox::app
