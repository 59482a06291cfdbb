// Times the list of past imports and the undo of a large import through the router (no
// sockets), on a book that already holds thousands of imports: half recorded with their entry
// range, half as imports made before ranges were kept, found by their hash records. Each round
// commits a fresh statement, then lists and undoes it, so the two timings alternate.
//
//   tallyfox_bench_import_history [imports=5000] [rows=10000] [rounds=5]
#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench_serve.h"
#include "bench_util.h"
#include "db/open.h"
#include "seed/chart_of_accounts.h"
#include "statement_gen.h"
#include "store/import_store.h"
#include "testutil/temp_dir.h"

namespace tallyfox::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Rows of each earlier import.
constexpr int kRowsPerPastImport = 10;

constexpr const char* kInsertImport =
    "INSERT INTO imports (filename, account_id, format, row_count, imported_at) "
    "VALUES (?, ?, 'chase_checking', ?, ?)";
constexpr const char* kInsertEntry =
    "INSERT INTO journal_entries (date, memo, source) VALUES (?, ?, 'import')";
constexpr const char* kInsertLine =
    "INSERT INTO journal_lines (entry_id, account_id, debit, credit, memo, recon_status) "
    "VALUES (?, ?, ?, ?, ?, ?)";
constexpr const char* kInsertHash =
    "INSERT INTO import_hashes (import_id, line_hash, journal_line_id) VALUES (?, ?, ?)";
constexpr const char* kInsertRange = "INSERT INTO settings (key, value) VALUES (?, ?)";

template <class... Args>
int64_t insertRow(db::Connection& conn, const char* sql, const Args&... args) {
  auto stmt = check(conn.prepare(sql), "prepare");
  check(stmt.bindAll(args...).run(), sql);
  return conn.lastInsertId();
}

// One earlier import of kRowsPerPastImport rows on checking, as a commit writes it; every
// seventh import has a reconciled line.
void writePastImport(db::Connection& conn, int index, int64_t checking, int64_t queue,
                     bool ranged) {
  const int64_t importId = insertRow(
      conn, kInsertImport, fmt::format("statement-{}.csv", index), checking,
      int64_t{kRowsPerPastImport},
      fmt::format("2023-{:02}-{:02} 12:{:02}:00", index % 12 + 1, index % 28 + 1, index % 60));
  int64_t first = 0, last = 0;
  for (int row = 0; row < kRowsPerPastImport; ++row) {
    const std::string date = fmt::format("2023-{:02}-{:02}", row % 12 + 1, index % 28 + 1);
    const std::string memo = fmt::format("PAST VENDOR {} ROW {}", index, row);
    const int64_t cents = 100 + index * 7 + row;
    const char* status = row == 0 && index % 7 == 0 ? "reconciled" : "uncleared";
    last = insertRow(conn, kInsertEntry, date, memo);
    if (first == 0) first = last;
    const int64_t line =
        insertRow(conn, kInsertLine, last, checking, int64_t{0}, cents, memo, status);
    insertRow(conn, kInsertLine, last, queue, cents, int64_t{0}, memo, "uncleared");
    insertRow(conn, kInsertHash, importId, store::computeHash(checking, date, memo, -cents), line);
  }
  if (ranged)
    insertRow(conn, kInsertRange, fmt::format("import_entries:{}", importId),
              fmt::format("{}-{}", first, last));
}

// A seeded book at `path` holding `imports` earlier imports, closed again.
void seedBook(const std::string& path, int imports) {
  auto db = check(db::Open(path), "open");
  check(seed::SeedAccounts(*db), "seed");
  check(seed::EnsureUncategorizedAccount(*db), "uncategorized account");
  {
    auto conn = check(db->acquire(), "connection");
    const int64_t checking = accountId(*conn, "1010");
    const int64_t queue = accountId(*conn, "9000");
    auto transaction = check(db::Transaction::begin(*conn), "begin");
    for (int i = 0; i < imports; ++i) writePastImport(*conn, i, checking, queue, i % 2 == 0);
    check(transaction.commit(), "commit");
    check(conn->exec("ANALYZE"), "analyze");
  }
  db->close();
}

// The statement's rows committed as the import screen sends them, none categorized.
int64_t commitStatement(const app::App& app, const std::string& csv, int64_t checking) {
  auto shown = serve(app, statementPreview(csv, checking));
  if (shown.status != 200) fail("preview: " + shown.body);
  auto stored = serve(app, commitOfEveryRow(shown.body, checking));
  if (stored.status != 201) fail("commit: " + stored.body);
  return nlohmann::json::parse(stored.body)["id"];
}

// Builds the book, then alternates list and undo for `rounds` rounds and prints the medians.
void run(int imports, size_t rows, size_t rounds) {
  testutil::TempDir dir;
  ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  const std::string path = dir.file("book.db");
  seedBook(path, imports);

  app::App app(router::RouterOptions{});
  check(app.Open(path), "open book");
  int64_t checking = 0;
  const auto accounts =
      nlohmann::json::parse(serve(app, {.method = "GET", .path = "/api/accounts"}).body);
  for (const auto& account : accounts)
    if (account["code"] == "1010") checking = account["id"];
  const std::string csv = generateStatement({}, rows);

  std::vector<double> lists, undos;
  for (size_t i = 0; i < rounds; ++i) {
    const int64_t id = commitStatement(app, csv, checking);
    auto start = Clock::now();
    auto listed = serve(app, {.method = "GET", .path = "/api/imports"});
    lists.push_back(secondsSince(start));
    if (listed.status != 200) fail("list: " + listed.body);
    const auto items = nlohmann::json::parse(listed.body);
    if (items.size() != static_cast<size_t>(imports) + 1 || items[0]["entries"] != rows)
      fail(fmt::format("list: {} imports, newest {}", items.size(), items[0].dump()));

    start = Clock::now();
    auto undone = serve(app, {.method = "DELETE", .path = fmt::format("/api/imports/{}", id)});
    undos.push_back(secondsSince(start));
    if (undone.status != 200) fail("undo: " + undone.body);
    if (nlohmann::json::parse(undone.body)["entries_deleted"] != rows) fail("undo: " + undone.body);
    std::printf("round %zu: list %.1f ms, undo %.1f ms\n", i + 1, lists.back() * 1e3,
                undos.back() * 1e3);
  }
  app.Close();
  std::printf("\n%d earlier imports of %d rows (half without a range), median of %zu rounds:\n",
              imports, kRowsPerPastImport, rounds);
  std::printf("  list %d imports          %8.1f ms\n", imports + 1, median(lists) * 1e3);
  std::printf("  undo a %zu-row import  %8.1f ms\n", rows, median(undos) * 1e3);
}

}  // namespace
}  // namespace tallyfox::bench

int main(int argc, char** argv) {
  using tallyfox::bench::argument;
  tallyfox::bench::run(static_cast<int>(argument(argc, argv, 1, 5000)),
                       argument(argc, argv, 2, 10000),
                       std::max<size_t>(1, argument(argc, argv, 3, 5)));
  return 0;
}
