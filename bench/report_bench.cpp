// Times the chart of accounts, the reports, the dashboard, the forecast, ledger pages and a whole
// register on a book of a million journal lines (or as many as asked), served through App::serve,
// next to the same SQL (or, for the ledger, the plain page read) run straight on a connection;
// then the forecast right after a small commit, one second after one, right after an import of a
// few hundred rows and right after one line is categorized; then the commit rate of a
// statement import into a copy of that book, and the opening of a copy once its account day totals
// are gone.
//
//   tallyfox_bench_reports [lines=1000000] [runs=5] [book] [forecast]
//
// With `forecast`, only the forecast after changes is timed.
// With `book`, the generated book is kept at that path and a later run with the same path reuses
// it (a 10M-line book takes minutes to build); the totals' rebuild is then timed on a copy.
#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/app.h"
#include "bench_serve.h"
#include "bench_util.h"
#include "db/open.h"
#include "model/account.h"
#include "seed/chart_of_accounts.h"
#include "statement_gen.h"
#include "store/dashboard.h"
#include "store/report_sql.h"
#include "testutil/temp_dir.h"
#include "util/time.h"

namespace tallyfox::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono;

// Three whole years of books; the benchmark's today is the last of them.
constexpr year_month_day kFirstDay{year{2024}, January, day{1}};
constexpr year_month_day kLastDay{year{2026}, December, day{31}};
constexpr const char* kToday = "2026-12-31";
constexpr const char* kYearFrom = "2026-01-01";
constexpr const char* kMonthFrom = "2026-12-01";
constexpr const char* kAllFrom = "2000-01-01";
constexpr int64_t kPerPage = 50;  // the ledger's default page
// The whole register of the card account in one answer (about 100,000 lines at 1M).
constexpr int64_t kRegisterPerPage = 1000000;

constexpr size_t kImportRows = 10000;     // the statement imported into a copy of the book
constexpr size_t kSmallImportRows = 300;  // each statement imported before a forecast

constexpr const char* kInsertEntry =
    "INSERT INTO journal_entries (date, memo, source) VALUES (?, ?, ?)";
constexpr const char* kInsertLine =
    "INSERT INTO journal_lines (entry_id, account_id, debit, credit) VALUES (?, ?, ?, ?)";

constexpr const char* kVendorWords[] = {"ACME",  "BLUE",   "CEDAR", "DELTA", "EAGLE",  "FALCON",
                                        "GRAND", "HARBOR", "IRON",  "JADE",  "KING",   "LAKE",
                                        "MAPLE", "NORTH",  "OAK",   "PINE",  "RIVER",  "SILVER",
                                        "TIGER", "UNION",  "WEST",  "YORK",  "ZENITH", "AMBER"};
constexpr const char* kTradeWords[] = {"HARDWARE", "COFFEE",   "MARKET", "SUPPLY",  "PRINTING",
                                       "FUEL",     "PHARMACY", "GRILL",  "LUMBER",  "MOTORS",
                                       "FLORIST",  "TRAVEL",   "HOTEL",  "TELECOM", "FREIGHT"};

// Bank payments and deposits that come back on a fixed rhythm, as the forecast looks for.
struct Recurring {
  const char* memo;
  const char* categoryCode;
  int everyDays;
  int firstDay;  // days after kFirstDay
  int64_t cents;
  bool deposit;
};

constexpr Recurring kRecurring[] = {
    {"RENT PAYMENT HARBOR PROPERTIES", "6700", 30, 0, 450000, false},
    {"GUSTO PAYROLL", "6560", 14, 4, 1800000, false},
    {"ADOBE CREATIVE CLOUD", "6155", 30, 11, 5999, false},
    {"AWS CLOUD SERVICES", "6951", 30, 2, 23450, false},
    {"STATE FARM INSURANCE", "6310", 30, 15, 31200, false},
    {"COMCAST BUSINESS", "6900", 30, 20, 12999, false},
    {"WEEKLY CLEANING SERVICE", "6750", 7, 3, 15000, false},
    {"QUARTERLY SALES TAX", "2300", 90, 25, 380000, false},
    {"ANNUAL BUSINESS LICENSE", "6810", 365, 40, 25000, false},
    {"STRIPE TRANSFER", "4000", 7, 1, 950000, true},
    {"INTEREST PAYMENT", "7000", 30, 27, 1250, true},
};

std::vector<int64_t> accountIds(db::Connection& conn, std::initializer_list<const char*> codes) {
  std::vector<int64_t> ids;
  for (const char* code : codes) ids.push_back(accountId(conn, code));
  return ids;
}

std::string dayText(sys_days day) {
  const year_month_day ymd{day};
  return fmt::format("{}-{:02}-{:02}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
}

// Writes entries and their lines with two cached INSERTs; counts what it wrote.
class BookWriter {
 public:
  explicit BookWriter(db::Connection& conn) : conn_(conn) {}

  struct Line {
    int64_t account;
    int64_t debit;
    int64_t credit;
  };

  void post(const std::string& date, const std::string& memo, const char* source,
            std::initializer_list<Line> lines) {
    check(check(conn_.prepare(kInsertEntry), "prepare entry").bindAll(date, memo, source).run(),
          "insert entry");
    const int64_t entry = conn_.lastInsertId();
    for (const auto& line : lines) {
      auto stmt = check(conn_.prepare(kInsertLine), "prepare line");
      check(stmt.bindAll(entry, line.account, line.debit, line.credit).run(), "insert line");
    }
    ++entries_;
    lines_ += static_cast<int64_t>(lines.size());
  }

  int64_t entries() const { return entries_; }
  int64_t lines() const { return lines_; }

 private:
  db::Connection& conn_;
  int64_t entries_ = 0;
  int64_t lines_ = 0;
};

struct BookSize {
  int64_t entries = 0;
  int64_t lines = 0;
  int64_t imported = 0;
};

// Every day: the recurring bank lines due, then a day's share of the line target as imported
// card and bank lines (2 lines), sales with sales tax (3 lines) and split supplier bills
// (3 lines), so about 40% of entries have two lines and the rest three.
BookSize fillBook(db::Connection& conn, int64_t lineTarget) {
  const int64_t checking = accountId(conn, "1010");
  const int64_t card = accountId(conn, "2100");
  const int64_t taxPayable = accountId(conn, "2300");
  const int64_t receivable = accountId(conn, "1100");
  const int64_t payable = accountId(conn, "2000");
  const int64_t uncategorized = accountId(conn, "9000");
  const auto revenue = accountIds(conn, {"4000", "4100", "4400"});
  const auto expenses = accountIds(conn, {"6000", "6050", "6150", "6450", "6500", "6600", "6850",
                                          "6950", "5100", "5300", "8000"});
  std::vector<int64_t> recurringAccounts;
  for (const auto& r : kRecurring) recurringAccounts.push_back(accountId(conn, r.categoryCode));

  auto tx = check(db::Transaction::begin(conn), "begin");
  BookWriter writer(conn);
  Sequence seq;
  int64_t imported = 0;
  const sys_days first{kFirstDay};
  const int days = (sys_days{kLastDay} - first).count() + 1;
  for (int d = 0; d < days; ++d) {
    const std::string date = dayText(first + std::chrono::days(d));
    for (size_t r = 0; r < std::size(kRecurring); ++r) {
      const auto& rec = kRecurring[r];
      if (d < rec.firstDay || (d - rec.firstDay) % rec.everyDays != 0) continue;
      const int64_t cents = rec.cents + seq.next(100);
      if (rec.deposit)
        writer.post(date, rec.memo, "import",
                    {{checking, cents, 0}, {recurringAccounts[r], 0, cents}});
      else
        writer.post(date, rec.memo, "import",
                    {{checking, 0, cents}, {recurringAccounts[r], cents, 0}});
      ++imported;
    }
    const int64_t dayTarget = lineTarget * (d + 1) / days;
    while (writer.lines() < dayTarget) {
      const int64_t cents = seq.next(90000) + 100;
      const int kind = seq.next(10);
      if (kind < 4) {
        // A card or bank purchase from a statement; one in twenty still uncategorized.
        const std::string memo =
            fmt::format("{} {} {}", kVendorWords[seq.next(std::size(kVendorWords))],
                        kTradeWords[seq.next(std::size(kTradeWords))], date.substr(5));
        const int64_t bank = kind < 2 ? checking : card;
        const int64_t category =
            seq.next(20) == 0 ? uncategorized : expenses[seq.next(expenses.size())];
        writer.post(date, memo, "import", {{bank, 0, cents}, {category, cents, 0}});
        ++imported;
      } else if (kind < 7) {
        const int64_t tax = cents * 8 / 100;
        writer.post(date, fmt::format("Invoice {}", writer.entries()), "manual",
                    {{receivable, cents + tax, 0},
                     {revenue[seq.next(revenue.size())], 0, cents},
                     {taxPayable, 0, tax}});
      } else {
        const int64_t part = cents / 3 + 1;
        writer.post(date, fmt::format("Bill {}", writer.entries()), "manual",
                    {{expenses[seq.next(expenses.size())], cents - part, 0},
                     {expenses[seq.next(expenses.size())], part, 0},
                     {payable, 0, cents}});
      }
    }
  }
  check(tx.commit(), "commit");
  return {writer.entries(), writer.lines(), imported};
}

// Builds, seeds and fills the book, then refreshes the planner's statistics as the program
// does after a large import.
BookSize buildBook(const std::string& path, int64_t lineTarget) {
  auto db = check(db::Open(path), "open");
  check(seed::SeedAccounts(*db), "seed");
  check(seed::EnsureUncategorizedAccount(*db), "uncategorized account");
  BookSize size;
  {
    auto conn = check(db->acquire(), "acquire");
    size = fillBook(*conn, lineTarget);
    check(conn->exec("ANALYZE"), "analyze");
    check(conn->exec("PRAGMA optimize"), "optimize");
  }
  db->close();
  return size;
}

// Steps every row of the statement; returns how many there were.
template <class... Args>
int64_t stepAll(db::Connection& conn, const char* sql, const Args&... args) {
  auto stmt = check(conn.prepare(sql), "prepare");
  stmt.bindAll(args...);
  int64_t rows = 0;
  while (check(stmt.step(), "step")) ++rows;
  return rows;
}

// The chart of accounts with every balance.
void rawChart(db::Connection& conn) {
  static const std::string kChart =
      std::string(store::report_sql::kAccountsWithBalances) + " GROUP BY a.id ORDER BY a.code";
  stepAll(conn, kChart.c_str());
}

void rawBalanceSheet(db::Connection& conn) {
  const std::string yearStart = std::string(kToday).substr(0, 4) + "-01-01";
  stepAll(conn, store::report_sql::kBalanceSheetSums, yearStart, yearStart, kToday);
}

// The dashboard's five statements, the sparkline one bound to the top accounts found.
void rawDashboard(db::Connection& conn) {
  const auto window = store::dashboardWindow(kLastDay);
  stepAll(conn, store::report_sql::kMonthFigures, window.start, window.end);
  stepAll(conn, store::report_sql::kTopExpenses, window.start, window.end, int64_t{8});
  std::array<std::optional<int64_t>, 5> slots;
  {
    auto stmt = check(conn.prepare(store::report_sql::kTopAccounts), "prepare");
    stmt.bindAll(int64_t{5});
    for (size_t i = 0; check(stmt.step(), "step"); ++i) slots.at(i) = stmt.int64(0);
  }
  stepAll(conn, store::report_sql::kSparklineSums, window.start, slots[0], slots[1], slots[2],
          slots[3], slots[4], window.monthEnds.back());
  stepAll(conn, store::report_sql::kCashAccounts);
}

void rawForecast(db::Connection& conn) {
  // The whole history in one read: no chunk limit.
  stepAll(conn, store::report_sql::kHistory.c_str(), model::kUncategorizedCode, int64_t{0},
          int64_t{-1});
  stepAll(conn, store::report_sql::kCashAccounts);
}

// One ledger page read straight off the account's lines in date order, without the running
// balance or the count.
constexpr const char* kLedgerPage = R"sql(
SELECT jl.id, je.id, je.date, je.memo, jl.memo, jl.debit, jl.credit, jl.recon_status
FROM journal_lines jl JOIN journal_entries je ON je.id = jl.entry_id
WHERE jl.account_id = ?
ORDER BY je.date, je.id, jl.id LIMIT ? OFFSET ?)sql";

double msSince(Clock::time_point start) {
  return duration<double, std::milli>(Clock::now() - start).count();
}

struct Served {
  double medianMs = 0;
  double firstMs = 0;  // the first run's, before anything the program keeps between requests
  int status = 0;
  size_t bytes = 0;
};

using Query = std::vector<std::pair<std::string, std::string>>;

// The request's shown form: the path and its query.
std::string targetOf(const std::string& path, const Query& query) {
  std::string target = path;
  for (const auto& [name, value] : query)
    target += fmt::format("{}{}={}", target == path ? '?' : '&', name, value);
  return target;
}

double timeRequest(const app::App& app, const std::string& path, const Query& query,
                   Served& served) {
  router::Request req;
  req.method = "GET";
  req.path = path;
  req.target = targetOf(path, query);
  req.query = query;
  req.headers = {{"Host", "localhost"}};
  router::Response res;
  const auto start = Clock::now();
  app.serve(req, res);
  const double ms = msSince(start);
  served.status = res.status;
  served.bytes = res.body.size();
  return ms;
}

// Drops the day totals and their triggers (a book from before them) and times the opening
// that builds them again.
double timeRebuildingTotals(const std::string& book) {
  auto dropping = db::Database::create(book);
  {
    auto conn = check(dropping->acquire(), "acquire");
    check(conn->exec("DROP TRIGGER IF EXISTS account_day_totals_line_insert;"
                     "DROP TRIGGER IF EXISTS account_day_totals_line_delete;"
                     "DROP TRIGGER IF EXISTS account_day_totals_line_update;"
                     "DROP TRIGGER IF EXISTS account_day_totals_entry_date;"
                     "DROP TABLE IF EXISTS account_day_totals"),
          "drop totals");
  }
  dropping->close();
  const auto start = Clock::now();
  auto db = check(db::Open(book), "open");
  const double ms = msSince(start);
  db->close();
  return ms;
}

// Previews and commits a generated statement of kImportRows rows into the checking account of
// the book at `copy`; answers the commit's rows per second.
double importRate(const std::string& copy) {
  app::App app(router::RouterOptions{});
  check(app.Open(copy), "open copy");
  int64_t checking = 0;
  {
    auto db = db::Database::create(copy);
    {
      auto conn = check(db->acquire(), "acquire");
      checking = accountId(*conn, "1010");
    }
    db->close();
  }
  auto shown = serve(app, statementPreview(generateStatement({}, kImportRows), checking));
  if (shown.status != 200) fail("preview: " + shown.body);
  router::Request commit = commitOfEveryRow(shown.body, checking);
  const auto start = Clock::now();
  auto stored = serve(app, std::move(commit));
  const double seconds = msSince(start) / 1000;
  if (stored.status != 201) fail("commit: " + stored.body);
  app.Close();
  return static_cast<double>(kImportRows) / seconds;
}

// A manual entry of one cent from the card to checking: the smallest commit the API makes.
router::Request smallCommit(int64_t checking, int64_t card) {
  const std::string body =
      fmt::format(R"({{"date":"{}","memo":"BENCH TRANSFER","lines":[{{"account_id":{},"debit":1}},)"
                  R"({{"account_id":{},"credit":1}}]}})",
                  kToday, checking, card);
  return {.method = "POST", .path = "/api/journal-entries", .body = body};
}

// The statement `csv` cut into statements of `rows` rows each, every one with its header line.
std::vector<std::string> statementsOf(const std::string& csv, size_t rows) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < csv.size();) {
    const size_t end = std::min(csv.find('\n', at), csv.size());
    lines.push_back(csv.substr(at, end - at) + "\n");
    at = end + 1;
  }
  std::vector<std::string> statements;
  for (size_t first = 1; first < lines.size(); first += rows) {
    std::string statement = lines.front();
    for (size_t i = first; i < std::min(lines.size(), first + rows); ++i) statement += lines[i];
    statements.push_back(std::move(statement));
  }
  return statements;
}

// Imported lines still on the uncategorized account, `count` at most.
std::vector<int64_t> uncategorizedLines(const std::string& book, int64_t count) {
  auto db = db::Database::create(book);
  std::vector<int64_t> lines;
  {
    auto conn = check(db->acquire(), "acquire");
    auto stmt = check(conn->prepare("SELECT jl.id FROM journal_lines jl "
                                    "JOIN accounts a ON a.id = jl.account_id "
                                    "JOIN journal_entries je ON je.id = jl.entry_id "
                                    "WHERE a.code = ? AND je.source = 'import' LIMIT ?"),
                      "prepare");
    stmt.bindAll(model::kUncategorizedCode, count);
    while (check(stmt.step(), "step")) lines.push_back(stmt.int64(0));
  }
  db->close();
  return lines;
}

// Medians of the forecast's time after each kind of change.
struct AfterChange {
  double entry = 0;        // right after a small manual entry
  double secondAfter = 0;  // one second after one
  double imported = 0;     // right after an import of kSmallImportRows rows
  double categorized = 0;  // right after one line is categorized
};

// The forecast timed right after a small commit and one second after one, right after a small
// import and right after one line is categorized, in alternated runs, on the book at `copy`:
// what the user waits for after a change.
AfterChange forecastAfterChanges(const std::string& copy, int64_t checking, int64_t card,
                                 int64_t expense, int runs) {
  const auto statements = statementsOf(
      generateStatement({}, kSmallImportRows * static_cast<size_t>(runs)), kSmallImportRows);
  const auto lines = uncategorizedLines(copy, runs);
  app::App app(router::RouterOptions{});
  check(app.Open(copy), "open copy");
  Served served;
  auto changeThenForecast = [&](router::Request change, int status, milliseconds pause) {
    auto changed = serve(app, std::move(change));
    if (changed.status != status) fail(change.path + ": " + changed.body);
    std::this_thread::sleep_for(pause);
    const double ms = timeRequest(app, "/api/forecast", {}, served);
    if (served.status != 200) fail("forecast after a change");
    return ms;
  };
  std::vector<double> entry, secondAfter, imported, categorized;
  for (int run = 0; run < runs; ++run) {
    entry.push_back(changeThenForecast(smallCommit(checking, card), 201, milliseconds(0)));
    secondAfter.push_back(changeThenForecast(smallCommit(checking, card), 201, seconds(1)));
    if (static_cast<size_t>(run) < statements.size()) {
      auto shown = serve(app, statementPreview(statements[run], checking));
      if (shown.status != 200) fail("preview: " + shown.body);
      imported.push_back(
          changeThenForecast(commitOfEveryRow(shown.body, checking), 201, milliseconds(0)));
    }
    if (static_cast<size_t>(run) < lines.size()) {
      router::Request categorize{.method = "PATCH",
                                 .path = fmt::format("/api/uncategorized/{}", lines[run]),
                                 .body = fmt::format(R"({{"account_id":{}}})", expense)};
      categorized.push_back(changeThenForecast(std::move(categorize), 200, milliseconds(0)));
    }
  }
  app.Close();
  auto medianOf = [](const std::vector<double>& times) {
    return times.empty() ? std::nan("") : median(times);
  };
  return {median(entry), median(secondAfter), medianOf(imported), medianOf(categorized)};
}

// Times the forecast after changes on a copy of `book` at `copy`, and prints the medians.
void printForecastAfterChanges(const std::string& copy, const std::string& book, int64_t checking,
                               int64_t card, int64_t expense, int runs) {
  fs::copy_file(book, copy);
  const auto after = forecastAfterChanges(copy, checking, card, expense, runs);
  std::printf("\nGET /api/forecast right after a commit: %.1f ms; 1 s after a commit: %.1f ms\n",
              after.entry, after.secondAfter);
  std::printf("GET /api/forecast right after an import of %zu rows: %.1f ms\n", kSmallImportRows,
              after.imported);
  std::printf("GET /api/forecast right after one line is categorized: %.1f ms\n",
              after.categorized);
  fs::remove(copy);
}

double timeRaw(db::Connection& conn, const std::function<void(db::Connection&)>& queries) {
  const auto start = Clock::now();
  queries(conn);
  return msSince(start);
}

}  // namespace
}  // namespace tallyfox::bench

int main(int argc, char** argv) {
  using namespace tallyfox;
  using namespace tallyfox::bench;
  const int64_t lineTarget = argument(argc, argv, 1, 1000000);
  const int runs = static_cast<int>(std::max<int64_t>(1, argument(argc, argv, 2, 5)));

  testutil::TempDir dir;
  // The application records opened books in the user's configuration folder; keep it here.
  ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  const std::string book = argc > 3 ? argv[3] : dir.file("book.db");
  const bool forecastOnly = argc > 4 && std::string_view(argv[4]) == "forecast";
  if (fs::exists(book)) {
    std::printf("book: %s, kept from an earlier run\n", book.c_str());
  } else {
    const auto buildStart = Clock::now();
    const BookSize size = buildBook(book, lineTarget);
    std::printf("book: %lld entries (%lld imported), %lld lines, %s to %s (built in %.0f ms)\n",
                static_cast<long long>(size.entries), static_cast<long long>(size.imported),
                static_cast<long long>(size.lines), dayText(sys_days{kFirstDay}).c_str(), kToday,
                msSince(buildStart));
  }

  util::pinTodayForTesting(kToday);
  app::App app(router::RouterOptions{});
  check(app.Open(book), "open book");
  auto raw = db::Database::create(book);

  struct Probe {
    std::string path;
    Query query;
    std::function<void(db::Connection&)> queries;
  };
  auto rawPnL = [](const char* from) {
    return
        [from](db::Connection& conn) { stepAll(conn, store::report_sql::kPnLSums, from, kToday); };
  };
  int64_t checking = 0, checkingLines = 0, card = 0, expense = 0;
  {
    auto conn = check(raw->acquire(), "acquire");
    checking = accountId(*conn, "1010");
    card = accountId(*conn, "2100");
    expense = accountId(*conn, "6000");
    auto stmt =
        check(conn->prepare("SELECT COUNT(*) FROM journal_lines WHERE account_id = ?"), "prepare");
    check(stmt.bindAll(checking).step(), "count");
    checkingLines = stmt.int64(0);
  }
  if (forecastOnly) {
    raw->close();
    app.Close();
    printForecastAfterChanges(dir.file("committed.db"), book, checking, card, expense, runs);
    util::pinTodayForTesting(std::nullopt);
    return 0;
  }
  const std::string ledger = fmt::format("/api/accounts/{}/ledger", checking);
  const int64_t lastPage = std::max<int64_t>(1, (checkingLines + kPerPage - 1) / kPerPage);
  std::vector<Probe> probes = {
      {"/api/accounts", {}, rawChart},
      {"/api/reports/balance-sheet", {{"as_of", kToday}}, rawBalanceSheet},
      {"/api/reports/pnl", {{"from", kMonthFrom}, {"to", kToday}}, rawPnL(kMonthFrom)},
      {"/api/reports/pnl", {{"from", kYearFrom}, {"to", kToday}}, rawPnL(kYearFrom)},
      {"/api/reports/pnl", {{"from", kAllFrom}, {"to", kToday}}, rawPnL(kAllFrom)},
      {"/api/reports/dashboard", {}, rawDashboard},
      {"/api/forecast", {}, rawForecast},
  };
  for (const char* sort : {"asc", "desc"}) {
    for (int64_t page : {int64_t{1}, (lastPage + 1) / 2, lastPage}) {
      // The raw read of the same lines: newest first, page p is the ascending page counted back.
      const int64_t offset = std::string_view(sort) == "asc"
                                 ? (page - 1) * kPerPage
                                 : std::max<int64_t>(0, checkingLines - page * kPerPage);
      probes.push_back({ledger,
                        {{"page", std::to_string(page)}, {"sort", sort}},
                        [checking, offset](db::Connection& conn) {
                          stepAll(conn, kLedgerPage, checking, kPerPage, offset);
                        }});
    }
  }
  probes.push_back({fmt::format("/api/accounts/{}/ledger", card),
                    {{"per_page", std::to_string(kRegisterPerPage)}},
                    [card](db::Connection& conn) {
                      stepAll(conn, kLedgerPage, card, kRegisterPerPage, int64_t{0});
                    }});
  // Timed first and shown after: each served request writes its line of the request log. The
  // served and the raw runs take turns, so a machine that slows down meanwhile slows both.
  std::vector<std::pair<Served, double>> timings;
  for (const auto& probe : probes) {
    auto conn = check(raw->acquire(), "acquire");
    Served served;
    std::vector<double> servedTimes, rawTimes;
    for (int run = 0; run < runs; ++run) {
      servedTimes.push_back(timeRequest(app, probe.path, probe.query, served));
      rawTimes.push_back(timeRaw(*conn, probe.queries));
    }
    served.medianMs = median(servedTimes);
    served.firstMs = servedTimes.front();
    timings.emplace_back(served, median(rawTimes));
  }
  std::printf("\nmedian of %d runs\n", runs);
  std::printf("%-56s %6s %9s %10s %10s %10s %7s\n", "endpoint", "status", "bytes", "first ms",
              "served ms", "raw SQL ms", "ratio");
  for (size_t i = 0; i < probes.size(); ++i) {
    const auto& [served, rawMs] = timings[i];
    std::printf("%-56s %6d %9zu %10.1f %10.1f %10.1f %7.2f\n",
                ("GET " + targetOf(probes[i].path, probes[i].query)).c_str(), served.status,
                served.bytes, served.firstMs, served.medianMs, rawMs, served.medianMs / rawMs);
  }
  raw->close();
  app.Close();
  printForecastAfterChanges(dir.file("committed.db"), book, checking, card, expense, runs);
  const std::string imported = dir.file("imported.db");
  fs::copy_file(book, imported);
  std::printf("\nimport commit of %zu rows into the book: %.0f rows/s\n", kImportRows,
              importRate(imported));
  fs::remove(imported);
  const std::string copy = dir.file("rebuilt.db");
  fs::copy_file(book, copy);
  std::printf("\nopening the book without its account day totals: %.0f ms\n",
              timeRebuildingTotals(copy));
  util::pinTodayForTesting(std::nullopt);
  return 0;
}
