#include "store/general_ledger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/account_store.h"
#include "testutil/temp_book.h"

namespace tallyfox::store {
namespace {

struct Line {
  std::string code;
  int64_t lineId;
  int64_t balance;
};

// Every line of the reader, checking that each chunk is of one account and within its size.
std::vector<Line> readAll(GeneralLedgerReader reader, int64_t chunkLines) {
  std::vector<Line> lines;
  while (true) {
    auto chunk = reader.next();
    EXPECT_TRUE(chunk.has_value()) << chunk.error().message;
    if (!chunk || chunk->rows.empty()) break;
    EXPECT_LE(static_cast<int64_t>(chunk->rows.size()), chunkLines);
    for (const auto& row : chunk->rows) lines.push_back({chunk->code, row.lineId, row.balance});
  }
  return lines;
}

// Chunks end inside a day, inside an entry and between accounts, and an account with many
// lines is read one way while one with few is read the other: every chunk size gives the lines
// in the same order with the same balances, each the account ledger's over the range plus the
// balance before it.
TEST(GeneralLedgerReader, ChunksJoinUpToTheAccountLedgers) {
  testutil::TempBook book;
  const int64_t bank = book.addAccount("T1000", "Bank", "asset");
  const int64_t loan = book.addAccount("T2000", "Loan", "liability");
  const int64_t sales = book.addAccount("T4000", "Sales", "income");
  book.addEntry("2025-01-31", "before", "manual", {{bank, 700, 0}, {loan, 0, 700}});
  for (int i = 0; i < 5; ++i) {
    // Five entries on one day, the first with two bank lines.
    std::vector<testutil::LineRow> lines{{bank, 100 + i, 0}, {sales, 0, 100 + i}};
    if (i == 0) lines = {{bank, 50, 0}, {bank, 50, 0}, {sales, 0, 100}};
    book.addEntry("2025-02-03", "sale", "manual", lines);
  }
  book.addEntry("2025-02-01", "repay", "manual", {{loan, 300, 0}, {bank, 0, 300}});
  book.addEntry("2025-03-01", "after", "manual", {{bank, 1, 0}, {sales, 0, 1}});

  std::vector<Line> expected;
  AccountStore accounts(book.db());
  for (const auto& [id, code] : {std::pair{bank, "T1000"}, {loan, "T2000"}, {sales, "T4000"}}) {
    auto before = accounts.Ledger({id, "", "2025-01-31"});
    ASSERT_TRUE(before.has_value());
    auto ledger = accounts.Ledger({id, "2025-02-01", "2025-02-28", "", 0, false, kWholeLedger});
    ASSERT_TRUE(ledger.has_value());
    for (const auto& row : ledger->rows)
      expected.push_back({code, row.lineId, row.balance + before->filteredBalance});
  }
  ASSERT_EQ(expected.size(), 13u);

  for (int64_t chunkLines : {1, 2, 3, 4, 10'000}) {
    SCOPED_TRACE(chunkLines);
    auto lines =
        readAll(GeneralLedgerReader(book.db(), "2025-02-01", "2025-02-28", chunkLines), chunkLines);
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(lines[i].code, expected[i].code);
      EXPECT_EQ(lines[i].lineId, expected[i].lineId);
      EXPECT_EQ(lines[i].balance, expected[i].balance);
    }
  }
}

// A commit that lands between two windows starts the read over, so the lines are one state of
// the book: the late entry, dated before the range, moves every balance after the first window
// too. When commits keep landing, the third try gives way to one read in a single transaction.
TEST(GeneralLedgerReader, CommitsBetweenWindowsStartTheReadOver) {
  struct Case {
    const char* name;
    int writesAllowed;
    int expectedWrites;
  };
  const Case kCases[] = {{"one commit, then a clean pass", 1, 1},
                         {"a commit in every pass", 100, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testutil::TempBook book;
    const int64_t bank = book.addAccount("T1000", "Bank", "asset");
    const int64_t sales = book.addAccount("T4000", "Sales", "income");
    for (int i = 0; i < 3; ++i)
      book.addEntry("2025-02-0" + std::to_string(i + 1), "sale", "manual",
                    {{bank, 100, 0}, {sales, 0, 100}});
    GeneralLedgerReader reader(book.db(), "2025-02-01", "2025-02-28", 2);
    int writes = 0;
    reader.setBetweenWindows([&] {
      if (writes == c.writesAllowed) return;
      ++writes;
      book.addEntry("2025-01-31", "late sale", "manual", {{bank, 7, 0}, {sales, 0, 7}});
    });
    auto lines = readAll(std::move(reader), 2);
    EXPECT_EQ(writes, c.expectedWrites);
    auto after = readAll(GeneralLedgerReader(book.db(), "2025-02-01", "2025-02-28", 2), 2);
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[0].balance, 100 + 7 * c.expectedWrites);
    ASSERT_EQ(lines.size(), after.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(lines[i].lineId, after[i].lineId);
      EXPECT_EQ(lines[i].balance, after[i].balance);
    }
  }
}

// A rewound reader hands the same lines back without reading the book again: a commit after
// the first pass changes nothing.
TEST(GeneralLedgerReader, RewindHandsTheSameLinesBack) {
  testutil::TempBook book;
  const int64_t bank = book.addAccount("T1000", "Bank", "asset");
  const int64_t sales = book.addAccount("T4000", "Sales", "income");
  book.addEntry("2025-02-01", "sale", "manual", {{bank, 100, 0}, {sales, 0, 100}});
  book.addEntry("2025-02-02", "sale", "manual", {{bank, 50, 0}, {sales, 0, 50}});
  GeneralLedgerReader reader(book.db(), "2025-02-01", "2025-02-28", 1);
  auto readOn = [&] {
    std::vector<Line> lines;
    for (auto chunk = reader.next(); chunk && !chunk->rows.empty(); chunk = reader.next())
      for (const auto& row : chunk->rows) lines.push_back({chunk->code, row.lineId, row.balance});
    return lines;
  };
  auto first = readOn();
  ASSERT_EQ(first.size(), 4u);
  book.addEntry("2025-02-03", "sale", "manual", {{bank, 1, 0}, {sales, 0, 1}});
  reader.rewind();
  auto again = readOn();
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(again[i].code, first[i].code);
    EXPECT_EQ(again[i].lineId, first[i].lineId);
    EXPECT_EQ(again[i].balance, first[i].balance);
  }
}

}  // namespace
}  // namespace tallyfox::store
