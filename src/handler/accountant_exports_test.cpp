/*
 * Drives the accountant CSV and zip downloads through a served test book and checks them byte for
 * byte and field by field. The fixture's six entries include one in 2024 and one in 2026, so each
 * report shows what falls inside its dates. Amounts go in as cents and come back as two-decimal
 * text. Every CSV answer is read back with the program's own reader. The general ledger is checked
 * against the JSON account ledger, so its balances must agree with that endpoint's.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "csvparse/csv_reader.h"
#include "testutil/served_book.h"
#include "testutil/temp_dir.h"
#include "testutil/zip_reader.h"
#include "util/csv_writer.h"

namespace tallyfox::handler {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Every record of `csv`, read with the program's own RFC 4180 reader.
Records readCSV(const std::string& csv) {
  Records records;
  csvparse::CsvReader reader(csv);
  while (true) {
    auto record = reader.next();
    // A failed read is reported here, and the check below then ends the loop, so a malformed
    // export shows as a failure instead of looping forever.
    EXPECT_TRUE(record.has_value()) << record.error().message;
    // A successful read holding an empty optional marks the end of input.
    if (!record || !*record) break;
    records.push_back((*record)->fields);
  }
  return records;
}

// The bytes of a streamed answer, or its body.
std::string download(const testutil::ServedBook::Reply& reply) {
  // A reply without a stream callback already has its bytes in the body. With a callback, the
  // callback is run once here with a sink that appends every chunk and keeps accepting.
  if (!reply.response.stream) return reply.response.body;
  std::string bytes;
  // The stream's own return value is checked as well, so a stream that stops early fails the test
  // instead of passing a short download on.
  EXPECT_TRUE(reply.response.stream([&](const char* data, size_t size) {
    bytes.append(data, size);
    return true;
  }));
  return bytes;
}

// Worked balances in cents: the bank ends 2025 at 10000 + 2500 - 300 - 200 - 1200 = 10800, rent at
// 1200 + 500 = 1700, sales at a 12500 credit, and the card back at 0. The 2026 entry of 99 shows
// up only where a report is not cut at 31 December.
class AccountantExports : public ::testing::Test {
 protected:
  void SetUp() override {
    bank_ = book_.addAccount("T1000", "Bank, main", "asset");
    card_ = book_.addAccount("T2000", "Card", "liability");
    sales_ = book_.addAccount("T4000", "Sales", "income");
    rent_ = book_.addAccount("T6000", "Rent", "expense");
    // Entry ids follow insertion order, 1 to 6; the expected ledgers quote them in their Entry
    // column.
    book_.addEntry("2024-12-30", "opening sale", "manual", {{bank_, 10000, 0}, {sales_, 0, 10000}});
    // A memo that starts with '=' lets the ledger cases check that exports write it with a leading
    // apostrophe.
    book_.addEntry("2025-01-05", "=HYPERLINK(\"x\")", "import",
                   {{bank_, 2500, 0}, {sales_, 0, 2500}});
    book_.addEntry("2025-01-05", "rent, January", "manual", {{rent_, 1200, 0}, {card_, 0, 1200}});
    // Two lines of one account in one entry.
    book_.addEntry("2025-02-10", "split", "manual",
                   {{bank_, 0, 300}, {bank_, 0, 200}, {rent_, 500, 0}});
    book_.addEntry("2025-03-01", "card payment", "manual", {{card_, 1200, 0}, {bank_, 0, 1200}});
    book_.addEntry("2026-01-02", "next year", "manual", {{bank_, 99, 0}, {sales_, 0, 99}});
  }

  std::string id(int64_t account) const { return std::to_string(account); }

  testutil::ServedBook book_;
  int64_t bank_ = 0, card_ = 0, sales_ = 0, rent_ = 0;
};

TEST_F(AccountantExports, EveryReportAsCSV) {
  struct Case {
    std::string target;
    std::string file;
    std::vector<std::string> header;
    std::vector<std::string> someRecord;
    std::vector<std::string> lastRecord;
  };
  // Worked values: the 2025 P&L is 25.00 of sales less 17.00 of rent, net 8.00. The month report
  // from 15 January starts after both 5 January entries, so only February's 5.00 of rent shows.
  // The chart's bank balance of 108.99 includes the 2026 entry that the dated reports leave out. A
  // ledger's Balance starts at 0 for its range (25.00 - 3.00 - 2.00 - 12.00 = 8.00), not at the
  // 100.00 from 2024.
  const Case kCases[] = {
      {"/api/reports/pnl.csv?from=2025-01-01&to=2025-12-31",
       "profit-and-loss-2025-01-01-to-2025-12-31.csv",
       {"Section", "Code", "Account", "Amount"},
       {"Income", "T4000", "Sales", "25.00"},
       {"Net Income", "", "", "8.00"}},
      {"/api/reports/pnl-by-month.csv?from=2025-01-15&to=2025-03-01",
       "pnl-by-month-2025-01-15-to-2025-03-01.csv",
       {"Section", "Code", "Account", "2025-01", "2025-02", "2025-03", "Total"},
       {"Expenses", "T6000", "Rent", "0.00", "5.00", "0.00", "5.00"},
       {"Net Income", "", "", "0.00", "-5.00", "0.00", "-5.00"}},
      {"/api/reports/balance-sheet.csv?as_of=2025-12-31",
       "balance-sheet-2025-12-31.csv",
       {"Section", "Code", "Account", "Balance"},
       {"Assets", "T1000", "Bank, main", "108.00"},
       {"Total Equity", "", "", "108.00"}},
      {"/api/reports/trial-balance.csv?as_of=2025-12-31",
       "trial-balance-2025-12-31.csv",
       {"Code", "Account", "Type", "Debit", "Credit"},
       {"T6000", "Rent", "expense", "17.00", "0.00"},
       {"Total", "", "", "125.00", "125.00"}},
      {"/api/accounts.csv",
       "chart-of-accounts.csv",
       {"Code", "Name", "Type", "Parent Code", "Placeholder", "Active", "Balance"},
       {"T1000", "Bank, main", "asset", "", "no", "yes", "108.99"},
       {"T6000", "Rent", "expense", "", "no", "yes", "17.00"}},
      {"/api/accounts/" + id(bank_) + "/ledger.csv?from=2025-01-01&to=2025-12-31",
       "ledger-T1000.csv",
       {"Date", "Entry", "Entry Memo", "Line Memo", "Debit", "Credit", "Balance", "Status"},
       {"2025-01-05", "2", "'=HYPERLINK(\"x\")", "", "25.00", "0.00", "25.00", "uncleared"},
       {"2025-03-01", "5", "card payment", "", "0.00", "12.00", "8.00", "uncleared"}},
      {"/api/accounts/" + id(bank_) + "/ledger.csv?memo=split",
       "ledger-T1000.csv",
       {"Date", "Entry", "Entry Memo", "Line Memo", "Debit", "Credit", "Balance", "Status"},
       {"2025-02-10", "4", "split", "", "0.00", "3.00", "-3.00", "uncleared"},
       {"2025-02-10", "4", "split", "", "0.00", "2.00", "-5.00", "uncleared"}},
  };
  for (const auto& c : kCases) {
    // Each failure in this pass is labelled with its target.
    SCOPED_TRACE(c.target);
    auto reply = book_.get(c.target);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    EXPECT_EQ(reply.response.header("Content-Type"), "text/csv; charset=utf-8");
    // The same name is expected twice: once quoted, and once in the UTF-8 extended form.
    EXPECT_EQ(reply.response.header("Content-Disposition"),
              "attachment; filename=\"" + c.file + "\"; filename*=UTF-8''" + c.file);
    const std::string csv = download(reply);
    // The first three bytes must not be a UTF-8 byte-order mark, and the text must end with CRLF.
    EXPECT_NE(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    Records records = readCSV(csv);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.front(), c.header);
    // someRecord may sit anywhere. Only the header and the last record have fixed places.
    EXPECT_NE(std::find(records.begin(), records.end(), c.someRecord), records.end());
    EXPECT_EQ(records.back(), c.lastRecord);
  }
}

// Each refusal answers a JSON object holding only its error. A general-ledger range needs both
// ends, and 2025-02-29 is refused because 2025 is not a leap year. The pack's year must be exactly
// four digits, so no year, 25, 20250, a letter O and +202 all fail alike; an unknown account gives
// 404.
TEST_F(AccountantExports, RefusedRequests) {
  struct Case {
    std::string target;
    int status;
    const char* error;
  };
  const Case kCases[] = {
      {"/api/reports/general-ledger.csv?from=2025-01-01", 400,
       "from and to query parameters are required"},
      {"/api/reports/general-ledger.csv?from=2025-01-01&to=2025-02-29", 400,
       "invalid date: 2025-02-29"},
      {"/api/reports/pnl.csv?from=x&to=2025-01-01", 400, "invalid date: x"},
      {"/api/reports/balance-sheet.csv", 400, "as_of query parameter is required"},
      {"/api/reports/pnl-by-month.csv?from=2000-01-01&to=2025-01-01", 400,
       "range spans more than 120 months"},
      {"/api/accounts/999999/ledger.csv", 404, "account not found"},
      {"/api/export/year-end", 400, "invalid year"},
      {"/api/export/year-end?year=25", 400, "invalid year"},
      {"/api/export/year-end?year=20250", 400, "invalid year"},
      {"/api/export/year-end?year=2O25", 400, "invalid year"},
      {"/api/export/year-end?year=+202", 400, "invalid year"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    auto reply = book_.get(c.target);
    EXPECT_EQ(reply.status, c.status);
    // This compares parsed JSON, so key order is not part of the check here.
    EXPECT_EQ(reply.body, nlohmann::json({{"error", c.error}}));
  }
}

// Line for line, the general ledger's balance is the account ledger's balance over the same
// range plus the account's balance on the day before `from`.
TEST_F(AccountantExports, GeneralLedgerBalancesContinueTheAccountLedgers) {
  auto reply = book_.get("/api/reports/general-ledger.csv?from=2025-01-01&to=2025-12-31");
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(reply.response.header("Content-Disposition"),
            "attachment; filename=\"general-ledger-2025-01-01-to-2025-12-31.csv\"; "
            "filename*=UTF-8''general-ledger-2025-01-01-to-2025-12-31.csv");
  Records records = readCSV(download(reply));
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0],
            (std::vector<std::string>{"Account Code", "Account Name", "Date", "Entry", "Entry Memo",
                                      "Line Memo", "Debit", "Credit", "Balance", "Status"}));
  std::vector<std::vector<std::string>> expected;
  // Accounts in code order, the order the general ledger is expected to list them in, each with
  // its code for the first column.
  const std::pair<int64_t, const char*> kAccounts[] = {
      {bank_, "T1000"}, {card_, "T2000"}, {sales_, "T4000"}, {rent_, "T6000"}};
  for (const auto& [account, code] : kAccounts) {
    // The filtered_balance up to 31 December 2024 is what is carried into the range; for the bank
    // that is the 10000 sale.
    auto before = book_.get("/api/accounts/" + id(account) + "/ledger?to=2024-12-31").body;
    const int64_t opening = before["filtered_balance"].get<int64_t>();
    // A page of 100 is more than the 2025 lines any account here has, so one page holds them all.
    auto ledger = book_
                      .get("/api/accounts/" + id(account) +
                           "/ledger?from=2025-01-01&to=2025-12-31&per_page=100")
                      .body;
    for (const auto& row : ledger["data"]) {
      // Only the code, date, entry and balance columns are compared below. The empty strings just
      // keep each expected row ten columns wide.
      expected.push_back({code, "", row["date"], std::to_string(row["entry_id"].get<int64_t>()), "",
                          "", "", "", util::formatDollars(row["balance"].get<int64_t>() + opening),
                          ""});
    }
  }
  // There is one general-ledger line per account-ledger line after the header, with the same count
  // and in the same order.
  ASSERT_EQ(records.size() - 1, expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& got = records[i + 1];
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[0], expected[i][0]);
    EXPECT_EQ(got[2], expected[i][2]);
    EXPECT_EQ(got[3], expected[i][3]);
    EXPECT_EQ(got[8], expected[i][8]);
  }
  // The sale before the range is carried in: the bank's first line shows 100.00 + 25.00.
  EXPECT_EQ(records[1], (std::vector<std::string>{"T1000", "Bank, main", "2025-01-05", "2",
                                                  "'=HYPERLINK(\"x\")", "", "25.00", "0.00",
                                                  "125.00", "uncleared"}));
}

// The general ledger's spool folder lives in the temporary folder while the download is being
// written, and is gone once the answer is, whether the client took every byte or went away.
TEST_F(AccountantExports, GeneralLedgerSpoolIsRemovedAfterTheDownload) {
  // TMPDIR points at an empty folder, so the spool folder is the only entry that can appear in it.
  testutil::TempDir temp;
  const char* kept = std::getenv("TMPDIR");
  // The old value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string previous = kept ? kept : "";
  ASSERT_EQ(setenv("TMPDIR", temp.path().c_str(), 1), 0);
  const struct Case {
    const char* name;
    bool sinkTakes;
  } kCases[] = {{"sink takes every byte", true}, {"sink fails", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    {
      auto reply = book_.get("/api/reports/general-ledger.csv?from=2025-01-01&to=2025-12-31");
      ASSERT_EQ(reply.status, 200) << reply.raw;
      ASSERT_TRUE(reply.response.stream);
      // Exactly one entry, the spool, exists while the reply is held and before any byte is taken.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
      // The stream reports the sink's refusal by returning false, and returns true when every
      // chunk was taken.
      EXPECT_EQ(reply.response.stream([&](const char*, size_t) { return c.sinkTakes; }),
                c.sinkTakes);
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
  }
  // TMPDIR is put back as it was, or removed if it had not been set.
  if (kept)
    setenv("TMPDIR", previous.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST_F(AccountantExports, YearEndPack) {
  // The statement balance of 10800 cents matches the bank's 2025 close. The id reads 0 only when
  // the answer carries none.
  int64_t recon =
      book_
          .post("/api/reconciliations",
                {{"account_id", bank_}, {"statement_date", "2025-03-31"}, {"statement_bal", 10800}})
          .body.value("id", int64_t{0});
  EXPECT_NE(recon, 0);
  auto reply = book_.get("/api/export/year-end?year=2025");
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(reply.response.header("Content-Type"), "application/zip");
  // The quoted filename keeps its spaces, while the filename* form percent-encodes them as %20.
  EXPECT_EQ(reply.response.header("Content-Disposition"),
            "attachment; filename=\"book 2025 year-end.zip\"; "
            "filename*=UTF-8''book%202025%20year-end.zip");
  std::string error;
  // readZip reports trouble through `error`, not through its return value.
  auto entries = testutil::readZip(download(reply), error);
  EXPECT_EQ(error, "");
  // The names keep the archive's order for the order check, and the map gives each file's content
  // by name.
  std::map<std::string, std::string> files;
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    names.push_back(entry.name);
    files[entry.name] = entry.content;
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "README.txt", "profit-and-loss-2025-01-01-to-2025-12-31.csv",
                "pnl-by-month-2025-01-01-to-2025-12-31.csv", "balance-sheet-2025-12-31.csv",
                "trial-balance-2025-12-31.csv", "chart-of-accounts.csv", "reconciliations.csv",
                "general-ledger-2025-01-01-to-2025-12-31.csv", "ledgers/T1000.csv",
                "ledgers/T2000.csv", "ledgers/T4000.csv", "ledgers/T6000.csv"}));

  const std::string& readme = files["README.txt"];
  // README figures end with CRLF and repeat the 2025 numbers of the CSV reports: net income 8.00,
  // assets and equity 108.00, and debits and credits of 125.00 each.
  for (const char* figure :
       {"Net income for 2025: 8.00\r\n", "Total assets at 31 December 2025: 108.00\r\n",
        "Total liabilities at 31 December 2025: 0.00\r\n",
        "Total equity at 31 December 2025: 108.00\r\n",
        "Trial balance: debits 125.00, credits 125.00: balances\r\n"}) {
    EXPECT_NE(readme.find(figure), std::string::npos) << figure << " in\n" << readme;
  }
  // Each file matches its own endpoint, the chart's balances at 31 December.
  EXPECT_EQ(files["general-ledger-2025-01-01-to-2025-12-31.csv"],
            download(book_.get("/api/reports/general-ledger.csv?from=2025-01-01&to=2025-12-31")));
  EXPECT_EQ(files["trial-balance-2025-12-31.csv"],
            download(book_.get("/api/reports/trial-balance.csv?as_of=2025-12-31")));
  // The pack's chart shows 108.00 for the bank, leaving out the 2026 entry's 0.99 that
  // /api/accounts.csv includes.
  Records chart = readCSV(files["chart-of-accounts.csv"]);
  EXPECT_NE(std::find(chart.begin(), chart.end(),
                      std::vector<std::string>{"T1000", "Bank, main", "asset", "", "no", "yes",
                                               "108.00"}),
            chart.end());
  // A single reconciliation row: the statement balance of 10800 cents shows as 108.00, and
  // Reconciled At is empty.
  EXPECT_EQ(
      readCSV(files["reconciliations.csv"]),
      (Records{{"Account Code", "Account", "Statement Date", "Statement Balance", "Reconciled At"},
               {"T1000", "Bank, main", "2025-03-31", "108.00", ""}}));
  // A liability ledger grows on credits. Entry 3's 12.00 credit takes the balance to 12.00, and
  // entry 5's 12.00 debit brings it back to 0.00.
  Records card = readCSV(files["ledgers/T2000.csv"]);
  EXPECT_EQ(
      card,
      (Records{{"Date", "Entry", "Entry Memo", "Line Memo", "Debit", "Credit", "Balance", "Status"},
               {"2025-01-05", "3", "rent, January", "", "0.00", "12.00", "12.00", "uncleared"},
               {"2025-03-01", "5", "card payment", "", "12.00", "0.00", "0.00", "uncleared"}}));
}

}  // namespace
}  // namespace tallyfox::handler
