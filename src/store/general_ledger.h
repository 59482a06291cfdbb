// The general ledger read in short chunks: every line of a date range, by account code, date,
// entry and line, each with its account's running balance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/database.h"
#include "model/account.h"
#include "util/result.h"

namespace tallyfox::store {

// The most lines one read of the general ledger returns.
inline constexpr int64_t kGeneralLedgerChunk = 10'000;

// Consecutive lines of one account. Each row's balance is the account's signed balance after
// the line, counting every line before `from` too.
struct LedgerChunk {
  int64_t accountId = 0;
  std::string code;
  std::string name;
  std::vector<model::LedgerRow> rows;
};

// Reads the lines dated `from` to `to` (both included) chunk by chunk. Each call of next() is
// one short read on a connection borrowed for that call, so no statement stays open while the
// caller writes a chunk out and a writer waits at most one chunk's read. Not thread-safe; keeps
// the accounts with lines in the range (a few hundred at most) and one chunk in memory.
class GeneralLedgerReader {
 public:
  GeneralLedgerReader(std::shared_ptr<db::Database> db, std::string from, std::string to,
                      int64_t chunkLines = kGeneralLedgerChunk);

  // The next lines, at most chunkLines of them and all of one account; an empty chunk at the
  // end. After an error the reader must not be used again.
  Result<LedgerChunk> next();

 private:
  // An account with lines in the range, and where its reading stands.
  struct Account {
    int64_t id = 0;
    std::string code;
    std::string name;
    std::string type;
    int64_t raw = 0;       // debits minus credits up to the last line read
    int64_t lines = 0;     // in the range
    int64_t allLines = 0;  // of any date
  };

  Status readAccounts(db::Connection& conn);
  Result<std::vector<model::LedgerRow>> readChunk(db::Connection& conn, const Account& account);

  std::shared_ptr<db::Database> db_;
  const std::string from_;
  const std::string to_;
  const int64_t chunkLines_;
  bool started_ = false;
  std::vector<Account> accounts_;
  int64_t linesInRange_ = 0;
  size_t current_ = 0;
  // The last line read of the current account; empty date before its first.
  std::string lastDate_;
  int64_t lastEntry_ = 0;
  int64_t lastLine_ = 0;
};

}  // namespace tallyfox::store
