// The real program killed with SIGKILL in the middle of its longest writes: a large import, a
// book created from another's chart, and the upgrade of an older book's import table. After
// each kill the book must be sound and hold all of the write or none of it.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "process_util.h"

namespace {

using namespace process_util;  // NOLINT: the helpers of every process test
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

fs::path journalOf(const fs::path& book) { return book.string() + "-journal"; }

// Polls until `ready` holds or `limit` passes; whether it held.
template <class Ready>
bool waitUntil(Ready ready, milliseconds limit = std::chrono::seconds(20)) {
  for (auto until = Clock::now() + limit; Clock::now() < until;) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return ready();
}

std::string post(int port, const std::string& path, const std::string& body) {
  return fmt::format(
      "POST {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nContent-Type: application/json\r\n"
      "Content-Length: {}\r\nConnection: close\r\n\r\n{}",
      path, port, body.size(), body);
}

// The program serving `book` on a free port, with a request sent to it in full.
struct Sent {
  Process process;
  int socket = -1;
  Clock::time_point at;
};

Sent startAndSend(const Scratch& scratch, const fs::path& book,
                  const std::function<std::string(int port)>& request) {
  Sent sent;
  int port = freePort();
  sent.process =
      start(scratch, {"-dev", "-addr", fmt::format("127.0.0.1:{}", port), "-db", book.string()});
  EXPECT_TRUE(waitForListening(port)) << readFile(sent.process.err);
  sent.socket = connectTo(port);
  EXPECT_TRUE(sendAll(sent.socket, request(port)));
  sent.at = Clock::now();
  return sent;
}

// The answer to the sent request, and how long after the sending it came; the program then
// stops normally.
std::pair<std::string, milliseconds> finish(Sent& sent) {
  std::string answer = readUntilClosed(sent.socket, std::chrono::seconds(60));
  auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - sent.at);
  close(sent.socket);
  kill(sent.process.pid, SIGTERM);
  EXPECT_EQ(waitExit(sent.process), 0) << readFile(sent.process.err);
  return {answer, took};
}

void killNow(Sent& sent) {
  killHard(sent.process);
  close(sent.socket);
}

// Kill moments spread over a write that ran from `begun` to `ended` when left to finish, and
// one just after it.
std::vector<milliseconds> spreadOver(milliseconds begun, milliseconds ended) {
  std::vector<milliseconds> moments;
  for (int percent : {15, 40, 65, 90, 150})
    moments.push_back(begun + (ended - begun) * percent / 100);
  return moments;
}

// The rows one import leaves in every table it writes to.
struct ImportRows {
  int64_t imports = 0;
  int64_t hashes = 0;
  int64_t entries = 0;
  int64_t lines = 0;
  bool operator==(const ImportRows&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ImportRows& rows) {
  return out << "{imports " << rows.imports << ", hashes " << rows.hashes << ", entries "
             << rows.entries << ", lines " << rows.lines << "}";
}

ImportRows importRows(Book& book) {
  return {book.number("SELECT COUNT(*) FROM imports"),
          book.number("SELECT COUNT(*) FROM import_hashes"),
          book.number("SELECT COUNT(*) FROM journal_entries WHERE source = 'import'"),
          book.number("SELECT COUNT(*) FROM journal_lines WHERE entry_id IN "
                      "(SELECT id FROM journal_entries WHERE source = 'import')")};
}

constexpr int kImportRows = 50'000;
constexpr ImportRows kWholeImport{1, kImportRows, kImportRows, 2 * kImportRows};
constexpr ImportRows kNoImport{};

// The rows of a commit, each with its own hash, as the client sends them after a preview.
std::string importRowsJson() {
  std::string rows;
  for (int i = 0; i < kImportRows; ++i) {
    fmt::format_to(std::back_inserter(rows),
                   R"({}{{"date":"2024-{:02}-{:02}","description":"Card payment {}",)"
                   R"("amount":{},"hash":"row-{}","contra_account_id":null,"skip":false}})",
                   i == 0 ? "" : ",", i % 12 + 1, i % 28 + 1, i, -(i % 9000 + 1), i);
  }
  return rows;
}

std::string commitBody(int64_t account, const std::string& rows) {
  return fmt::format(
      R"({{"format":"chase_checking","account_id":{},"filename":"year.csv","rows":[{}]}})", account,
      rows);
}

// Each kill happens on a fresh book, during the commit of one 50,000-row import.
TEST(CrashSafety, AnImportIsWholeOrAbsentAfterAKillAtAnyMoment) {
  Scratch scratch;
  const std::string rows = importRowsJson();
  int run = 0;
  auto send = [&](const fs::path& book) {
    return startAndSend(scratch, book, [&](int port) {
      int64_t checking = Book(book).number("SELECT id FROM accounts WHERE code = '1010'");
      return post(port, "/api/imports/commit", commitBody(checking, rows));
    });
  };
  auto nextBook = [&] { return scratch.path() / fmt::format("book-{}.db", run++); };

  // Left alone, the commit posts every row; the time it spends writing spaces the kills below.
  fs::path whole = nextBook();
  Sent full = send(whole);
  EXPECT_TRUE(waitUntil([&] { return fs::exists(journalOf(whole)); })) << "the commit never wrote";
  auto writesFrom = std::chrono::duration_cast<milliseconds>(Clock::now() - full.at);
  auto [answer, took] = finish(full);
  ASSERT_EQ(statusOf(answer), 201) << answer.substr(0, 300);
  {
    Book book(whole);
    EXPECT_EQ(book.integrity(), "ok");
    EXPECT_EQ(importRows(book), kWholeImport);
  }

  // Killed as soon as the commit has begun writing: nothing of it survives.
  fs::path early = nextBook();
  Sent writing = send(early);
  bool wrote = waitUntil([&] { return fs::exists(journalOf(early)); });
  killNow(writing);
  ASSERT_TRUE(wrote) << "the commit never wrote";
  {
    Book book(early);
    EXPECT_EQ(book.integrity(), "ok");
    EXPECT_EQ(importRows(book), kNoImport);
  }

  // Killed at moments spread over the commit: all of it or none of it, never a part.
  int midCommit = 0;
  const auto moments = spreadOver(writesFrom, took);
  for (milliseconds moment : moments) {
    SCOPED_TRACE(fmt::format("killed {} ms after sending", moment.count()));
    fs::path path = nextBook();
    Sent sent = send(path);
    std::this_thread::sleep_until(sent.at + moment);
    bool writing = fs::exists(journalOf(path));
    killNow(sent);
    Book book(path);
    EXPECT_EQ(book.integrity(), "ok");
    ImportRows left = importRows(book);
    EXPECT_TRUE(left == kWholeImport || left == kNoImport) << left;
    midCommit += writing && left == kNoImport;
    std::cout << fmt::format("kill at {} ms (the commit wrote from {} to {} ms): {}{}\n",
                             moment.count(), writesFrom.count(), took.count(),
                             left == kWholeImport ? "whole import" : "no import",
                             writing ? ", killed mid-write" : "");
  }
  std::cout << fmt::format("{} of {} timed kills landed mid-commit\n", midCommit, moments.size());
}

constexpr int kSourceAccounts = 3000;

// A book whose chart holds kSourceAccounts accounts, every one but the first under the first.
void writeSourceBook(const fs::path& path) {
  Book source(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  source.exec(
      "CREATE TABLE accounts (id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, name TEXT NOT "
      "NULL, account_type TEXT NOT NULL, parent_id INTEGER, placeholder INTEGER NOT NULL DEFAULT "
      "0, active INTEGER NOT NULL DEFAULT 1);" +
      fmt::format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) "
                  "INSERT INTO accounts (id, code, name, account_type, parent_id) "
                  "SELECT i, 'C' || i, 'Account ' || i, 'expense', NULLIF(1, i) FROM n",
                  kSourceAccounts));
}

// The source's accounts found in `target` with the same code, name and parent.
int64_t copiedAccounts(const fs::path& target, const fs::path& source) {
  Book book(target);
  EXPECT_EQ(book.integrity(), "ok");
  book.exec(fmt::format("ATTACH '{}' AS source", source.string()));
  return book.number(
      "SELECT COUNT(*) FROM source.accounts s JOIN main.accounts a ON a.code = s.code AND "
      "a.name = s.name LEFT JOIN source.accounts sp ON sp.id = s.parent_id "
      "LEFT JOIN main.accounts ap ON ap.id = a.parent_id WHERE sp.code IS ap.code");
}

// Whether a file other than `target` itself has appeared beside it under its name.
bool fileBeside(const fs::path& target) {
  std::string prefix = target.filename().string() + ".";
  for (const auto& entry : fs::directory_iterator(target.parent_path())) {
    if (entry.path().filename().string().starts_with(prefix)) return true;
  }
  return false;
}

TEST(CrashSafety, ABookCreatedFromACopyIsWholeOrAbsentAfterAKill) {
  Scratch scratch;
  const fs::path source = scratch.path() / "source.db";
  writeSourceBook(source);
  const fs::path home = scratch.path() / "home.db";
  int run = 0;
  auto nextTarget = [&] { return scratch.path() / fmt::format("copy-{}.db", run++); };
  auto send = [&](const fs::path& target) {
    return startAndSend(scratch, home, [&](int port) {
      return post(port, "/api/company/open",
                  fmt::format(R"({{"path":"{}","copy_accounts_from":"{}"}})", target.string(),
                              source.string()));
    });
  };

  fs::path whole = nextTarget();
  Sent full = send(whole);
  auto [answer, took] = finish(full);
  ASSERT_EQ(statusOf(answer), 200) << answer;
  EXPECT_EQ(copiedAccounts(whole, source), kSourceAccounts);

  // Killed while the copy is being built beside the target: the target does not exist.
  fs::path early = nextTarget();
  Sent copying = send(early);
  bool began = waitUntil([&] { return fileBeside(early); });
  killNow(copying);
  ASSERT_TRUE(began) << "the copy never began";
  EXPECT_FALSE(fs::exists(early));
  // Asked again after the crash, the copy is made whole.
  Sent again = send(early);
  EXPECT_EQ(statusOf(finish(again).first), 200);
  EXPECT_EQ(copiedAccounts(early, source), kSourceAccounts);

  int absent = 0;
  const auto moments = spreadOver(milliseconds(0), took);
  for (milliseconds moment : moments) {
    SCOPED_TRACE(fmt::format("killed {} ms after sending", moment.count()));
    fs::path target = nextTarget();
    Sent sent = send(target);
    std::this_thread::sleep_until(sent.at + moment);
    killNow(sent);
    if (fs::exists(target)) {
      EXPECT_EQ(copiedAccounts(target, source), kSourceAccounts);
    } else {
      ++absent;
    }
  }
  std::cout << fmt::format("{} of {} timed kills during a {} ms copy left no book\n", absent,
                           moments.size(), took.count());
}

// A book from before the payout format: its imports table allows three formats only.
void writeOldBook(const fs::path& path) {
  Book old(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  old.exec(R"sql(
    CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL UNIQUE,
      name TEXT NOT NULL, account_type TEXT NOT NULL, parent_id INTEGER REFERENCES accounts(id),
      placeholder INTEGER NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1,
      created_at TEXT NOT NULL DEFAULT (datetime('now')),
      updated_at TEXT NOT NULL DEFAULT (datetime('now')));
    INSERT INTO accounts (code, name, account_type) VALUES ('1010', 'Checking', 'asset');
    CREATE TABLE imports (id INTEGER PRIMARY KEY AUTOINCREMENT, filename TEXT NOT NULL,
      account_id INTEGER NOT NULL REFERENCES accounts(id), format TEXT NOT NULL CHECK (format
      IN ('chase_checking', 'chase_credit', 'generic')), row_count INTEGER NOT NULL DEFAULT 0,
      imported_at TEXT NOT NULL DEFAULT (datetime('now')));
    INSERT INTO imports (id, filename, account_id, format, row_count) VALUES
      (3, 'march.csv', 1, 'chase_checking', 2), (8, 'card.csv', 1, 'chase_credit', 1);
    CREATE TABLE import_hashes (id INTEGER PRIMARY KEY AUTOINCREMENT,
      import_id INTEGER NOT NULL REFERENCES imports(id), line_hash TEXT NOT NULL UNIQUE,
      journal_line_id INTEGER);
    INSERT INTO import_hashes (import_id, line_hash) VALUES (3, 'a'), (3, 'b'), (8, 'c');
  )sql");
}

const std::string kHistory =
    "SELECT group_concat(id || ':' || filename || ':' || format || ':' || row_count, ' ') "
    "FROM (SELECT * FROM imports ORDER BY id)";
const std::string kOldHistory = "3:march.csv:chase_checking:2 8:card.csv:chase_credit:1";

TEST(CrashSafety, AKillDuringTheImportTableUpgradeKeepsTheImportHistory) {
  Scratch scratch;
  const fs::path path = scratch.path() / "old.db";
  writeOldBook(path);

  auto paused = start(
      scratch, {"-dev", "-addr", fmt::format("127.0.0.1:{}", freePort()), "-db", path.string()},
      {{"TALLYFOX_TEST_PAUSE_IMPORTS_UPGRADE_MS", "60000"}});
  auto inPause = [&] {
    return readFile(fmt::format("/proc/{}/wchan", paused.pid)).find("nanosleep") !=
           std::string::npos;
  };
  bool reached = waitUntil(inPause);
  bool writing = fs::exists(journalOf(path));
  killHard(paused);
  ASSERT_TRUE(reached) << "the upgrade never paused";
  EXPECT_TRUE(writing) << "the kill should land inside the upgrade's one transaction";
  {
    Book book(path);
    EXPECT_EQ(book.integrity(), "ok");
    EXPECT_EQ(book.text(kHistory), kOldHistory)
        << "stranded: " << book.text("SELECT group_concat(filename) FROM imports_new");
    EXPECT_EQ(book.text("SELECT name FROM sqlite_master WHERE name = 'imports_new'"), "");
    EXPECT_EQ(book.number("SELECT COUNT(*) FROM import_hashes"), 3);
  }

  // The next start upgrades the table and keeps the history.
  int port = freePort();
  auto again =
      start(scratch, {"-dev", "-addr", fmt::format("127.0.0.1:{}", port), "-db", path.string()});
  bool listening = waitForListening(port);
  kill(again.pid, SIGTERM);
  EXPECT_EQ(waitExit(again), 0) << readFile(again.err);
  ASSERT_TRUE(listening) << readFile(again.err);
  Book book(path);
  EXPECT_EQ(book.integrity(), "ok");
  EXPECT_EQ(book.text(kHistory), kOldHistory);
  EXPECT_NE(book.text("SELECT sql FROM sqlite_master WHERE name = 'imports'").find("stripe_payout"),
            std::string::npos);
  EXPECT_EQ(book.text("PRAGMA foreign_key_check"), "");
}

}  // namespace
