// Times the preview and the commit of a generated statement through the router (no sockets)
// against a book with generated rules, and the raw SQLite insert of the rows the commit wrote.
//
//   tallyfox_bench_import [rows=10000] [rules=1000] [rounds=3]
#include <fmt/format.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench_serve.h"
#include "bench_util.h"
#include "db/open.h"
#include "seed/chart_of_accounts.h"
#include "statement_gen.h"
#include "testutil/temp_dir.h"

namespace tallyfox::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A seeded book at `path`, closed again.
void seedBook(const std::string& path, size_t ruleCount, std::vector<GeneratedRule>* rules) {
  // Fails the run on an open error. The same seeding serves book.db and raw.db, and only a
  // non-null rules pointer adds generated rules.
  auto db = db::Open(path);
  if (!db) fail("open: " + db.error().message);
  check(seed::SeedAccounts(**db), "seed");
  check(seed::EnsureUncategorizedAccount(**db), "uncategorized account");
  if (rules != nullptr) {
    // The generated rules are kept in *rules so the caller can build a statement whose rows they
    // match.
    auto generated = generateRules(**db, ruleCount);
    if (!generated) fail(generated.error().message);
    *rules = std::move(*generated);
    check(writeRules(**db, *rules), "rules");
  }
  (*db)->close();
}

// Seconds for the three timed steps plus counts: rowCount and autoCategorized come from the
// commit's answer, and linesWritten from the lines read back.
struct Round {
  double preview = 0;
  double commit = 0;
  double raw = 0;
  int64_t rowCount = 0;
  int64_t autoCategorized = 0;
  int64_t linesWritten = 0;
};

// The rows one import wrote, read back for a raw insert of the very same rows.
struct WrittenRows {
  struct Entry {
    int64_t id;
    std::string date, memo;
  };
  struct Line {
    int64_t id, entryId, accountId, debit, credit;
    std::string memo;
  };
  // Each hash is tied to a journal line by that line's id, as import_hashes stores it.
  struct Hash {
    std::string hash;
    int64_t lineId;
  };
  std::vector<Entry> entries;
  std::vector<Line> lines;
  std::vector<Hash> hashes;
};

// Applies each of db::kConnectionPragmas, with results unchecked, so the raw insert runs with
// those settings rather than SQLite's defaults.
sqlite3* openRaw(const std::string& path) {
  sqlite3* handle = nullptr;
  if (sqlite3_open(path.c_str(), &handle) != SQLITE_OK) fail("sqlite3_open");
  for (const char* pragma : db::kConnectionPragmas)
    sqlite3_exec(handle, pragma, nullptr, nullptr, nullptr);
  return handle;
}

sqlite3_stmt* prepareRaw(sqlite3* handle, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
    fail(fmt::format("prepare: {}", sqlite3_errmsg(handle)));
  return stmt;
}

// Each insert must end in SQLITE_DONE. The reset lets the same prepared statement run again, and
// every column is bound anew before the next step.
void stepRaw(sqlite3* handle, sqlite3_stmt* stmt) {
  if (sqlite3_step(stmt) != SQLITE_DONE) fail(fmt::format("insert: {}", sqlite3_errmsg(handle)));
  sqlite3_reset(stmt);
}

// SQLITE_STATIC tells SQLite to keep the pointer rather than copy the text.
void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Reads back, in id order, the import entries, the journal lines and the hashes the commit left in
// the book, for rawInsert to replay.
WrittenRows readWritten(const std::string& path) {
  WrittenRows rows;
  sqlite3* handle = openRaw(path);
  sqlite3_stmt* stmt = prepareRaw(
      handle, "SELECT id, date, memo FROM journal_entries WHERE source = 'import' ORDER BY id");
  while (sqlite3_step(stmt) == SQLITE_ROW)
    rows.entries.push_back({sqlite3_column_int64(stmt, 0),
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))});
  sqlite3_finalize(stmt);
  stmt = prepareRaw(handle,
                    "SELECT id, entry_id, account_id, debit, credit, memo FROM journal_lines "
                    "ORDER BY id");
  while (sqlite3_step(stmt) == SQLITE_ROW)
    rows.lines.push_back({sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1),
                          sqlite3_column_int64(stmt, 2), sqlite3_column_int64(stmt, 3),
                          sqlite3_column_int64(stmt, 4),
                          reinterpret_cast<const char*>(sqlite3_column_text(stmt, 5))});
  sqlite3_finalize(stmt);
  // Hashes come in id order, the order in which rawInsert hands them to entries.
  stmt = prepareRaw(handle, "SELECT line_hash, journal_line_id FROM import_hashes ORDER BY id");
  while (sqlite3_step(stmt) == SQLITE_ROW)
    rows.hashes.push_back({reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                           sqlite3_column_int64(stmt, 1)});
  sqlite3_finalize(stmt);
  sqlite3_close(handle);
  return rows;
}

// Inserts the same entries, lines and hashes into a fresh book: one transaction, one
// prepared statement per table, ids as the commit got them.
double rawInsert(const std::string& path, int64_t accountId, const WrittenRows& rows) {
  sqlite3* handle = openRaw(path);
  // The timer starts after the connection opens but covers preparing, every insert and the commit.
  const auto start = Clock::now();
  // BEGIN IMMEDIATE takes the write lock at once, and every insert below goes into this one
  // transaction.
  sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_stmt* import = prepareRaw(
      handle, "INSERT INTO imports (filename, account_id, format, row_count) VALUES (?, ?, ?, ?)");
  sqlite3_stmt* entry = prepareRaw(
      handle, "INSERT INTO journal_entries (id, date, memo, source) VALUES (?, ?, ?, 'import')");
  sqlite3_stmt* line = prepareRaw(handle,
                                  "INSERT INTO journal_lines (id, entry_id, account_id, debit, "
                                  "credit, memo) VALUES (?, ?, ?, ?, ?, ?)");
  // OR IGNORE drops a row that a table constraint refuses instead of failing the insert.
  sqlite3_stmt* hash = prepareRaw(handle,
                                  "INSERT OR IGNORE INTO import_hashes (import_id, line_hash, "
                                  "journal_line_id) VALUES (?, ?, ?)");
  // One import row is inserted, and its new rowid becomes import_id for every hash below.
  bindText(import, 1, "statement.csv");
  sqlite3_bind_int64(import, 2, accountId);
  bindText(import, 3, "chase_checking");
  sqlite3_bind_int64(import, 4, static_cast<int64_t>(rows.entries.size()));
  stepRaw(handle, import);
  const int64_t importId = sqlite3_last_insert_rowid(handle);
  size_t nextLine = 0;
  size_t nextHash = 0;
  // Lines are taken in id order for as long as they belong to the current entry. The pairing
  // relies on lines sorted by id being grouped by entry, in the order of the entries.
  for (const auto& e : rows.entries) {
    sqlite3_bind_int64(entry, 1, e.id);
    bindText(entry, 2, e.date);
    bindText(entry, 3, e.memo);
    stepRaw(handle, entry);
    for (; nextLine < rows.lines.size() && rows.lines[nextLine].entryId == e.id; ++nextLine) {
      const auto& l = rows.lines[nextLine];
      sqlite3_bind_int64(line, 1, l.id);
      sqlite3_bind_int64(line, 2, l.entryId);
      sqlite3_bind_int64(line, 3, l.accountId);
      sqlite3_bind_int64(line, 4, l.debit);
      sqlite3_bind_int64(line, 5, l.credit);
      bindText(line, 6, l.memo);
      stepRaw(handle, line);
    }
    // Each entry takes the next hash in id order until the hashes run out: with 10,000 entries and
    // 10,000 hashes, entry k gets hash k.
    if (nextHash < rows.hashes.size()) {
      sqlite3_bind_int64(hash, 1, importId);
      bindText(hash, 2, rows.hashes[nextHash].hash);
      sqlite3_bind_int64(hash, 3, rows.hashes[nextHash].lineId);
      stepRaw(handle, hash);
      ++nextHash;
    }
  }
  for (sqlite3_stmt* stmt : {import, entry, line, hash}) sqlite3_finalize(stmt);
  if (sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    fail(fmt::format("commit: {}", sqlite3_errmsg(handle)));
  // The seconds include the COMMIT and are measured before the connection closes.
  const double seconds = secondsSince(start);
  sqlite3_close(handle);
  return seconds;
}

// Each round works in a fresh folder with the configuration folder moved into it, so rounds share
// no book.
Round runRound(size_t rowCount, size_t ruleCount) {
  testutil::TempDir dir;
  ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  std::vector<GeneratedRule> rules;
  seedBook(dir.file("book.db"), ruleCount, &rules);
  // The statement is generated from the rules, so some of its rows can be categorized by them on
  // commit.
  const std::string csv = generateStatement(rules, rowCount);
  Round round;

  // Stays 0 unless /api/accounts lists code 1010; the same id is reused for the raw import row.
  int64_t checking = 0;
  {
    app::App app(router::RouterOptions{});
    check(app.Open(dir.file("book.db")), "open book");
    const auto accounts =
        nlohmann::json::parse(serve(app, {.method = "GET", .path = "/api/accounts"}).body);
    for (const auto& account : accounts)
      if (account["code"] == "1010") checking = account["id"];

    // Times serve, which includes reading a streamed answer whole.
    auto start = Clock::now();
    auto shown = serve(app, statementPreview(csv, checking));
    round.preview = secondsSince(start);
    if (shown.status != 200) fail("preview: " + shown.body);

    // The commit body is built before the timer starts, so only serving it is timed.
    router::Request commit = commitOfEveryRow(shown.body, checking);
    start = Clock::now();
    auto stored = serve(app, std::move(commit));
    round.commit = secondsSince(start);
    // The commit is expected to answer 201; any other status ends the run with the answer's body.
    if (stored.status != 201) fail("commit: " + stored.body);
    auto answer = nlohmann::json::parse(stored.body);
    round.rowCount = answer["row_count"];
    round.autoCategorized = answer["auto_categorized"];
    app.Close();
  }

  const WrittenRows written = readWritten(dir.file("book.db"));
  round.linesWritten = static_cast<int64_t>(written.lines.size());
  // raw.db is seeded like book.db but gets no rules, and it then receives the rows the commit
  // wrote.
  seedBook(dir.file("raw.db"), 0, nullptr);
  round.raw = rawInsert(dir.file("raw.db"), checking, written);
  return round;
}

}  // namespace
}  // namespace tallyfox::bench

int main(int argc, char** argv) {
  using namespace tallyfox::bench;
  const size_t rows = argument(argc, argv, 1, 10000);
  const size_t rules = argument(argc, argv, 2, 1000);
  // At least one round is run, so the medians below always have a value.
  const size_t rounds = std::max<size_t>(1, argument(argc, argv, 3, 3));
  std::vector<double> previews, commits, raws;
  for (size_t i = 0; i < rounds; ++i) {
    const Round round = runRound(rows, rules);
    std::printf(
        "round %zu: preview %.1f ms, commit %.1f ms (%lld rows, %lld by rules, %lld lines), "
        "raw insert %.1f ms\n",
        i + 1, round.preview * 1e3, round.commit * 1e3, static_cast<long long>(round.rowCount),
        static_cast<long long>(round.autoCategorized), static_cast<long long>(round.linesWritten),
        round.raw * 1e3);
    previews.push_back(round.preview);
    commits.push_back(round.commit);
    raws.push_back(round.raw);
  }
  // median sorts a copy and takes the upper middle value: of 3 rounds, the second fastest.
  const double preview = median(previews), commit = median(commits), raw = median(raws);
  std::printf("\n%zu rows against %zu rules, median of %zu rounds:\n", rows, rules, rounds);
  // Rates divide the requested row count by the median seconds: 10,000 rows in 0.5 s give 20,000
  // rows/s.
  std::printf("  preview            %8.1f ms  %9.0f rows/s\n", preview * 1e3, rows / preview);
  std::printf("  commit             %8.1f ms  %9.0f rows/s\n", commit * 1e3, rows / commit);
  std::printf("  raw SQLite insert  %8.1f ms  %9.0f rows/s\n", raw * 1e3, rows / raw);
  // How many times longer the commit took than the raw insert: 0.5 s against 0.1 s prints 5.00.
  std::printf("  commit / raw       %8.2f\n", commit / raw);
  return 0;
}
