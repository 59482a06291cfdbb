// Times the categorization endpoints on a book of 10,000 queued lines and 1,000 rules, served
// through App::serve as the program serves them.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench_util.h"
#include "db/database.h"
#include "model/journal.h"
#include "store/journal_store.h"
#include "store/rule_store.h"

namespace {

using namespace tallyfox;
using namespace tallyfox::bench;

// Sizes of the generated book: kQueuedLines payments wait in account 9000 and kHistoryLines are
// already categorized. All of them are drawn from kVendors names, of which vendors 0 to kRules-1
// get a rule. Each repeatable probe runs kRuns times.
constexpr int kQueuedLines = 10000;
constexpr int kHistoryLines = 3000;
constexpr int kVendors = 2000;
constexpr int kRules = 1000;
constexpr int kRuns = 5;

constexpr const char* kFirstWords[] = {
    "ACME",   "BLUE",   "CEDAR",  "DELTA", "EAGLE",   "FALCON", "GRAND", "HARBOR",
    "IRON",   "JADE",   "KING",   "LAKE",  "MAPLE",   "NORTH",  "OAK",   "PINE",
    "QUICK",  "RIVER",  "SILVER", "TIGER", "UNION",   "VALLEY", "WEST",  "YORK",
    "ZENITH", "AMBER",  "BRIGHT", "COAST", "DIAMOND", "EMPIRE", "FIRST", "GOLDEN",
    "HIGH",   "ISLAND", "JET",    "KEY",   "LIBERTY", "METRO",  "NOBLE", "OCEAN"};
constexpr const char* kSecondWords[] = {
    "HARDWARE", "COFFEE",   "BAKERY",  "MARKET",  "SUPPLY",    "PRINTING", "FUEL",       "PHARMACY",
    "GRILL",    "TACKLE",   "LUMBER",  "MOTORS",  "CLEANERS",  "FLORIST",  "TRAVEL",     "HOTEL",
    "AIRLINES", "SOFTWARE", "HOSTING", "TELECOM", "INSURANCE", "LEGAL",    "ACCOUNTING", "STUDIO",
    "DESIGN",   "PARTS",    "TOOLS",   "OFFICE",  "FREIGHT",   "SHIPPING", "POSTAL",     "PAPER",
    "ELECTRIC", "WATER",    "GAS",     "PARKING", "TAXI",      "RENTALS",  "STORAGE",    "SECURITY",
    "CATERING", "DELI",     "PIZZA",   "BOOKS",   "MUSIC",     "SPORTS",   "OUTDOOR",    "GARDEN",
    "PETS",     "VISION"};
// 40 first words times 50 second words give exactly 2000 pairs, so every vendor below the last
// quarter gets a name of its own.
static_assert(std::size(kFirstWords) * std::size(kSecondWords) >= kVendors);

// Vendors from kRules on have no rule; the last quarter are near relatives of vendors that have
// one, so that fuzzy matching finds something.
std::string vendor(int v) {
  // The last quarter reuses the name of the vendor 1500 lower plus a suffix: vendor 1600 becomes
  // vendor 100, UNION BAKERY, then UNION BAKERY ONLINE. Every such base vendor is below 500 and so
  // has a rule.
  if (v >= kVendors * 3 / 4) return vendor(v - kVendors * 3 / 4) + " ONLINE";
  // The first word cycles with v and the second advances every 40 vendors, so v = 41 gives BLUE
  // COFFEE.
  return fmt::format("{} {}", kFirstWords[v % std::size(kFirstWords)],
                     kSecondWords[v / std::size(kFirstWords) % std::size(kSecondWords)]);
}

// Statement-like variants of a vendor's name: dates, processor prefixes, store numbers and
// order references, so that exact, vendor-key and fuzzy matching all have work.
std::string statementMemo(int v, int i) {
  // Month and day come from i, with the day capped at 28 so every date exists: i = 30 gives 07/03.
  const std::string date = fmt::format("{:02}/{:02}", i % 12 + 1, i % 28 + 1);
  // The format cycles with i: i = 6 takes case 2 and appends store number #0106, while i = 5 takes
  // the default and appends *5K5.
  switch (i % 4) {
    case 0:
      return fmt::format("{} {}", vendor(v), date);
    case 1:
      return fmt::format("SQ *{} {}", vendor(v), date);
    case 2:
      return fmt::format("{} #{:04}", vendor(v), i % 700 + 100);
    default:
      return fmt::format("{}*{}K{}", vendor(v), i % 97, i % 13);
  }
}

// Uses the same month and day as statementMemo's date for the same i, always in 2024.
std::string entryDate(int i) { return fmt::format("2024-{:02}-{:02}", i % 12 + 1, i % 28 + 1); }

// Queued bank payments from every vendor, history lines for the first three quarters of them,
// and rules for the first half.
void fillBook(const std::shared_ptr<db::Database>& db) {
  // accountId ends the run if any of these chart codes is missing from the book opened in main.
  auto conn = check(db->acquire(), "acquire");
  const int64_t checking = accountId(*conn, "1010");
  const int64_t queue = accountId(*conn, "9000");
  const int64_t expenses[] = {accountId(*conn, "6450"), accountId(*conn, "6500"),
                              accountId(*conn, "6900"), accountId(*conn, "6155")};
  // Every post below shares this one transaction, committed once after both loops.
  auto tx = check(db::Transaction::begin(*conn), "begin");
  Sequence seq;
  // Each entry has two lines of equal amount, one on checking and one on the given category, with
  // the amount in opposite columns.
  auto post = [&](int i, const std::string& memo, int64_t category) {
    // Amounts run from 100 to 50,099 cents. Each amount takes the draw after its vendor's, so
    // changing the order of draws changes the whole book.
    const int64_t cents = seq.next(50000) + 100;
    model::CreateJournalLineRequest lines[] = {{checking, 0, cents, ""}, {category, cents, 0, ""}};
    check(store::JournalStore::createInTransaction(
              *conn, {entryDate(i), memo, model::kSourceImport, std::nullopt}, lines),
          "post");
  };
  // Queued vendors are drawn from all 2000, so they cover ruled, unruled and suffixed names alike.
  for (int i = 0; i < kQueuedLines; ++i) post(i, statementMemo(seq.next(kVendors), i), queue);
  for (int i = 0; i < kHistoryLines; ++i) {
    // Only vendors 1000 to 1499 are drawn here: they are categorized by history alone and lie
    // outside the suffixed quarter.
    const int v = kRules + seq.next(kVendors / 4);  // vendors without a rule of their own
    // The expense account depends only on v modulo 4, so each history vendor is always posted to
    // the same account.
    post(i, statementMemo(v, i), expenses[v % std::size(expenses)]);
  }
  check(tx.commit(), "commit");

  std::vector<store::LearnedChoice> rules;
  // A rule's text equals the memo statementMemo gives vendor v for i = 0, and it points at the
  // account history would use for v.
  for (int v = 0; v < kRules; ++v)
    rules.push_back({vendor(v) + " 01/01", expenses[v % std::size(expenses)]});
  check(store::RuleStore(db).UpsertManyFromCategorize(rules), "rules");
}

// Figures for one probe; bytes, status and summary come from its last run.
struct Timing {
  double bestMs = 0;
  double medianMs = 0;
  size_t bytes = 0;
  int status = 0;
  std::string summary;  // the answer's start, to show what was measured
};

// Only app.serve is inside the timer, and each run builds a fresh request. Times are sorted, so
// bestMs is the fastest and medianMs the upper middle one, e.g. index 2 of 5; with one run both
// are that run.
Timing timeRequest(const app::App& app, const char* method, const char* path, int runs) {
  std::vector<double> times;
  Timing timing;
  for (int run = 0; run < runs; ++run) {
    router::Request req;
    req.method = method;
    req.path = req.target = path;
    req.headers = {{"Host", "localhost"}};
    router::Response res;
    const auto start = std::chrono::steady_clock::now();
    app.serve(req, res);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    timing.bytes = res.body.size();
    timing.status = res.status;
    // The summary is cut at the first newline or at 40 bytes, whichever comes first; with no
    // newline, find gives npos and the 40 cap applies.
    timing.summary = res.body.substr(0, std::min<size_t>(res.body.find('\n'), 40));
  }
  std::ranges::sort(times);
  timing.bestMs = times.front();
  timing.medianMs = times[times.size() / 2];
  return timing;
}

}  // namespace

int main() {
  // mkdtemp rewrites the XXXXXX in pattern's own buffer and returns it, so a mutable string is
  // passed.
  std::string pattern = (std::filesystem::temp_directory_path() / "tallyfox-bench-XXXXXX").string();
  const std::filesystem::path scratch = ::mkdtemp(pattern.data());
  // The application records opened books in the user's configuration folder; keep it here.
  ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
  const std::string book = (scratch / "bench.db").string();

  // fillBook needs the chart accounts present in the book once it is opened here; a code absent
  // after App::Open ends the run.
  app::App app(router::RouterOptions{});
  check(app.Open(book), "open");
  // A second handle on the same file does the bulk writes and is closed before the probes run.
  auto db = db::Database::create(book);
  const auto buildStart = std::chrono::steady_clock::now();
  fillBook(db);
  db->close();
  std::printf(
      "book: %d queued lines, %d history lines, %d rules (built in %.0f ms)\n", kQueuedLines,
      kHistoryLines, kRules,
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart)
          .count());

  struct Probe {
    const char* method;
    const char* path;
    int runs;
  };
  // Read probes come first; apply-rules changes the queue, so the count after it shows what the
  // rules moved.
  const Probe kProbes[] = {
      {"GET", "/api/uncategorized", kRuns},
      {"GET", "/api/uncategorized/count", kRuns},
      {"GET", "/api/uncategorized/suggestions", kRuns},
      {"GET", "/api/uncategorized/fuzzy-suggestions", kRuns},
      {"GET", "/api/uncategorized/smart-batch", kRuns},
      {"POST", "/api/uncategorized/apply-rules", 1},  // moves lines, so it runs once
      {"GET", "/api/uncategorized/count", 1},
  };
  std::printf("%-40s %6s %10s %10s %10s  %s\n", "request", "status", "best ms", "median ms",
              "bytes", "answer");
  for (const auto& probe : kProbes) {
    const Timing t = timeRequest(app, probe.method, probe.path, probe.runs);
    std::printf("%-40s %6d %10.1f %10.1f %10zu  %s\n",
                fmt::format("{} {}", probe.method, probe.path).c_str(), t.status, t.bestMs,
                t.medianMs, t.bytes, t.summary.c_str());
  }
  // The book is closed before its folder is removed; a failed removal is ignored.
  app.Close();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return 0;
}
