/*
 * Checks AccountStore::Ledger against a plain walk over an account's lines. The fixture posts
 * eleven entries out of date order. Each entry is posted twice, once for an asset and once for a
 * liability account, and each time an expense account takes the balancing line. The first test
 * runs every combination of filter, account, direction, page size and page number, then compares
 * each row's line id and balance, the total and the filtered balance with the walk's. The second
 * test pushes a stored day total past 64 bits and expects the account's out-of-range error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "store/account_store.h"
#include "testutil/temp_book.h"

namespace tallyfox::store {
namespace {

// A line of the account as the reference walk sees it.
struct Line {
  int64_t id = 0;
  std::string date;
  std::string memo;
  // Debit minus credit, before any sign for the account type.
  int64_t raw = 0;
};

// Lowercases ASCII letters only. The unsigned char cast keeps std::tolower defined for bytes above
// 127. This matches SQLite's LIKE, which ignores case only for ASCII.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An account whose lines share days across entries and within an entry, written out of date
// order so entry and line ids do not follow the dates, with days of other accounts in between.
class LedgerPages : public ::testing::Test {
 protected:
  // Writes the entries the test pages through. Ids rise in posting order, not date order.
  void SetUp() override {
    asset_ = book_.addAccount("1090", "Till", "asset");
    liability_ = book_.addAccount("2090", "Card", "liability");
    // Takes the balancing line of every entry, so each entry balances without adding lines to the
    // two accounts under test.
    const int64_t offset = book_.addAccount("5090", "Sundry", "expense");
    struct Posting {
      const char* date;
      const char* memo;
      std::vector<int64_t> amounts;  // the account's lines in the entry, positive = debit
    };
    // Days are shared: 2026-03-02 holds four entries, and "Split" has three lines of the account
    // in one entry. Each account gets 13 lines. "Other only" puts its day (2026-02-11) in the book
    // but not in either account.
    const Posting kPostings[] = {
        {"2026-03-02", "Rent", {700}},      {"2026-01-05", "Opening", {1000}},
        {"2026-03-02", "Coffee", {-4, -6}}, {"2026-02-10", "Refund", {25}},
        {"2026-03-02", "Fuel", {-40}},      {"2026-01-05", "Split", {-3, 9, -1}},
        {"2026-04-01", "Rent", {-700}},     {"2026-02-10", "Coffee", {-5}},
        {"2026-03-02", "Bank fee", {-2}},   {"2026-02-11", "Other only", {}},
        {"2026-04-01", "Late rent", {300}},
    };
    for (const auto& posting : kPostings) {
      // Both accounts get the same amounts; the liability's balances then differ only in sign
      // (sign -1 in the test).
      for (int64_t account : {asset_, liability_}) {
        std::vector<testutil::LineRow> lines;
        int64_t net = 0;
        for (int64_t amount : posting.amounts) {
          // A positive amount becomes a debit and a negative one a credit: -4 gives debit 0,
          // credit 4.
          lines.push_back({account, std::max<int64_t>(amount, 0), std::max<int64_t>(-amount, 0)});
          net += amount;
        }
        // An entry with none of the account's lines gets a self-balancing pair of 10 on the offset
        // account.
        if (posting.amounts.empty()) {
          lines = {{offset, 10, 0}, {offset, 0, 10}};
        } else {
          // The offset line takes the net on the other side: Split's {-3, 9, -1} nets 5, so the
          // offset gets credit 5.
          lines.push_back({offset, std::max<int64_t>(-net, 0), std::max<int64_t>(net, 0)});
        }
        book_.addEntry(posting.date, posting.memo, "manual", lines);
      }
    }
  }

  // Every line of `account` within the query's dates and memo, oldest first, read plainly.
  std::vector<Line> referenceLines(const LedgerQuery& query) const {
    std::vector<Line> lines;
    auto conn = book_.db()->acquire();
    // Same total order as the ledger: date, then entry id, then line id.
    auto stmt = (*conn)->prepare(
        "SELECT jl.id, je.date, je.memo, jl.debit - jl.credit FROM journal_lines jl "
        "JOIN journal_entries je ON je.id = jl.entry_id WHERE jl.account_id = ? "
        "ORDER BY je.date, je.id, jl.id");
    stmt->bindAll(query.accountId);
    while (*stmt->step()) {
      Line line{stmt->int64(0), stmt->text(1), stmt->text(2), stmt->int64(3)};
      // ISO dates compare correctly as strings.
      if (!query.from.empty() && line.date < query.from) continue;
      if (!query.to.empty() && line.date > query.to) continue;
      // Only the line memo is lowercased, so query.memo must already be lower case ("rent" matches
      // "Rent" and "Late rent").
      if (!query.memo.empty() && lower(line.memo).find(query.memo) == std::string::npos) continue;
      lines.push_back(line);
    }
    return lines;
  }

  // The page as the plain walk over every line gives it: {line id, signed balance} per row.
  std::vector<std::pair<int64_t, int64_t>> referencePage(const LedgerQuery& query, int64_t sign,
                                                         int64_t* balance) const {
    std::vector<std::pair<int64_t, int64_t>> rows;
    int64_t running = 0;
    for (const auto& line : referenceLines(query)) {
      // The running sum is built oldest first, so each row's balance includes its own line.
      // Reversing for newest first keeps that balance on each row.
      running += line.raw;
      rows.emplace_back(line.id, sign * running);
    }
    *balance = sign * running;
    if (query.descending) std::reverse(rows.begin(), rows.end());
    // Clamping to the row count turns a page past the end into an empty page instead of an
    // out-of-range slice.
    const auto first = std::min<size_t>(rows.size(), query.page.offset());
    const auto last = std::min<size_t>(rows.size(), first + query.page.perPage);
    return {rows.begin() + first, rows.begin() + last};
  }

  testutil::TempBook book_;
  int64_t asset_ = 0;
  int64_t liability_ = 0;
};

TEST_F(LedgerPages, EveryPageMatchesThePlainWalkOverTheLines) {
  struct Filter {
    const char* name;
    std::string from, to, memo;
  };
  // Bounds fall on shared days, between days, and past the last day (an empty result). The memo
  // filter is lower case and must match "Rent" too.
  const Filter kFilters[] = {
      {"all", "", "", ""},
      {"from a shared day", "2026-02-10", "", ""},
      {"to a shared day", "", "2026-03-02", ""},
      {"between, no line on the bounds", "2026-01-06", "2026-03-31", ""},
      {"no day in range", "2026-05-01", "", ""},
      {"memo, any case", "", "", "rent"},
  };
  AccountStore store(book_.db());
  for (const auto& filter : kFilters) {
    for (auto [account, sign] :
         {std::pair{asset_, int64_t{1}}, std::pair{liability_, int64_t{-1}}}) {
      for (bool descending : {false, true}) {
        // Page sizes 1 to 5 cut the shared days at every place, small pages reading by days and
        // larger ones by the account's lines; the last page runs past the end.
        for (int64_t perPage = 1; perPage <= 5; ++perPage) {
          // Pages run to 15 / perPage + 1. With 13 lines that always passes the end: for perPage
          // 4, pages 1 to 4 cover 16 rows.
          for (int64_t page = 1; page <= 15 / perPage + 1; ++page) {
            LedgerQuery query{account,
                              filter.from,
                              filter.to,
                              filter.memo,
                              0,
                              descending,
                              model::PageRequest{page, perPage}};
            SCOPED_TRACE(::testing::Message()
                         << filter.name << " account " << account << (descending ? " desc" : " asc")
                         << " per page " << perPage << " page " << page);
            int64_t balance = 0;
            auto expected = referencePage(query, sign, &balance);
            auto got = store.Ledger(query);
            ASSERT_TRUE(got.has_value()) << got.error().message;
            std::vector<std::pair<int64_t, int64_t>> rows;
            for (const auto& row : got->rows) rows.emplace_back(row.lineId, row.balance);
            EXPECT_EQ(rows, expected);
            // The total counts every filtered line, whatever the page.
            EXPECT_EQ(got->total, static_cast<int64_t>(referenceLines(query).size()));
            EXPECT_EQ(got->filteredBalance, balance);
          }
        }
      }
    }
  }
}

// 1e19 is above the int64 maximum (9223372036854775807), so SQLite stores a real and the day is no
// longer an integer total. The error must name the account by code and name.
TEST_F(LedgerPages, ADayTotalBeyond64BitsIsOutOfRange) {
  book_.exec("UPDATE account_day_totals SET debit = 1e19 WHERE account_id = " +
             std::to_string(asset_) + " AND day = '2026-02-10'");
  AccountStore store(book_.db());
  auto page = store.Ledger(LedgerQuery{asset_});
  ASSERT_FALSE(page.has_value());
  EXPECT_EQ(page.error().message, "total of account 1090 Till is out of range");
}

}  // namespace
}  // namespace tallyfox::store
