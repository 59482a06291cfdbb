// The general ledger read once in date order and handed back by account: every line of a date
// range, by account code, date, entry and line, each with its account's running balance.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/database.h"
#include "model/account.h"
#include "util/result.h"

namespace tallyfox::store {

// The most lines one read of the general ledger returns, and one chunk handed back holds.
inline constexpr int64_t kGeneralLedgerChunk = 10'000;

// Consecutive lines of one account. Each row's balance is the account's signed balance after
// the line, counting every line before `from` too.
struct LedgerChunk {
  int64_t accountId = 0;
  std::string code;
  std::string name;
  std::vector<model::LedgerRow> rows;
};

class LedgerSpool;

// Reads the lines dated `from` to `to` (both included) once, in windows of chunkLines lines in
// date, entry and line order, each window its own short read, so a writer waits at most one
// window's read. Each line gets its running balance as it arrives and goes to its account's
// spool, a file in a private temporary folder that lives as long as the reader. When a commit lands
// between two windows the read starts over, and after a few such tries it is done in one
// transaction: the lines are always one state of the book. Not thread-safe; memory holds the
// accounts with lines in the range, a bounded buffer per account and one chunk.
class GeneralLedgerReader {
 public:
  GeneralLedgerReader(std::shared_ptr<db::Database> db, std::string from, std::string to,
                      int64_t chunkLines = kGeneralLedgerChunk);
  GeneralLedgerReader(GeneralLedgerReader&&) noexcept;
  GeneralLedgerReader& operator=(GeneralLedgerReader&&) = delete;
  ~GeneralLedgerReader();

  // The next lines, at most chunkLines of them and all of one account, accounts by code; an
  // empty chunk at the end. The first call reads the whole range. After an error the reader
  // must not be used again.
  Result<LedgerChunk> next();

  // Hands the lines back again from the first account, as next() did from the start, without
  // reading the book again; for a second file made of the same lines.
  void rewind();

  // Called after each window read in its own transaction, before the next one begins; lets a
  // test commit between two windows.
  void setBetweenWindows(std::function<void()> hook) { betweenWindows_ = std::move(hook); }

 private:
  // An account with lines in the range.
  struct Account {
    int64_t id = 0;
    std::string code;
    std::string name;
    std::string type;
    int64_t raw = 0;  // debits minus credits up to the last line read
  };

  // How a pass in short reads ended.
  enum class Pass { kDone, kBookChanged, kNoCounter };

  // Reads the accounts and their balances before `from`, and starts an empty spool.
  Status startSpool(db::Connection& conn);
  // Spools the next window's lines; returns how many there were.
  Result<int64_t> spoolWindow(db::Connection& conn);
  // The range in short reads, each window checking that the book is still where the first read
  // found it.
  Result<Pass> spoolInShortReads(db::Connection& conn);
  // The range in windows inside the caller's transaction.
  Status spoolInOneRead(db::Connection& conn);
  // The whole range, in short reads while they see one state of the book, else in one read.
  Status spoolRange();

  std::shared_ptr<db::Database> db_;
  const std::string from_;
  const std::string to_;
  const int64_t chunkLines_;
  std::function<void()> betweenWindows_;
  bool started_ = false;
  std::vector<Account> accounts_;
  std::unordered_map<int64_t, size_t> accountIndex_;  // account id to its place in accounts_
  std::unique_ptr<LedgerSpool> spool_;
  size_t current_ = 0;  // the account being handed back
  // The last line read; `from` and zeros before the first.
  std::string lastDate_;
  int64_t lastEntry_ = 0;
  int64_t lastLine_ = 0;
};

}  // namespace tallyfox::store
