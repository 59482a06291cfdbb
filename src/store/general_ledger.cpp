/*
 * Reads a date range of the journal as per-account ledgers with running balances. The first call
 * to next fills a spool: it lists the accounts with lines in range, each with its balance before
 * the range. It then reads every line in windows ordered by date, entry and line, and appends each
 * line with its running balance to its account's temporary file. Windows run in short transactions
 * while a commit counter stays unchanged, with one transaction reading everything as the fallback.
 * next then hands out each account's lines in chunks, one account after another.
 */
#include "store/general_ledger.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "store/balance.h"
#include "store/query.h"
#include "store/sum_overflow.h"
#include "util/money.h"

namespace tallyfox::store {
namespace {

// Accounts with lines from the first day to the last, by code: each with its raw balance
// before the first day, read from the day totals. Binds from, from, to.
constexpr const char* kSelectAccounts = R"sql(
SELECT a.id, a.code, a.name, a.account_type,
       COALESCE(SUM(CASE WHEN t.day < ? THEN t.debit - t.credit END), 0),
       COALESCE(SUM(CASE WHEN t.day >= ? AND t.day <= ? THEN t.lines END), 0) AS in_range,
       MAX(typeof(t.debit) <> 'integer' OR typeof(t.credit) <> 'integer')
FROM accounts a
CROSS JOIN account_day_totals t ON t.account_id = a.id
GROUP BY a.id
HAVING in_range > 0
ORDER BY a.code)sql";

// The lines after the last one read, of every account, in date, entry and line order: the
// entries' date index leads and each entry's lines follow, so nothing is passed over or
// sorted. Binds to, the last line's date, entry, entry and line, then the LIMIT.
constexpr const char* kSelectWindow = R"sql(
SELECT jl.id, je.id, je.date, je.memo, jl.memo, jl.debit, jl.credit, jl.recon_status,
       jl.account_id
FROM journal_entries je CROSS JOIN journal_lines jl ON jl.entry_id = je.id
WHERE je.date <= ? AND (je.date, je.id) >= (?, ?) AND (je.id <> ? OR jl.id > ?)
ORDER BY je.date, je.id, jl.id LIMIT ?)sql";

// Tries in short reads while commits land between them, before one transaction reads it all.
constexpr int kShortReadAttempts = 3;
// Bytes an account's spool keeps in memory before appending them to its file, and bytes all
// of them keep before every buffer is written out.
constexpr size_t kAccountBuffer = 64 * 1024;
constexpr size_t kBufferedBytes = 4 * 1024 * 1024;

// Reads errno, so it must be called straight after the failing call, before anything else can
// change errno.
std::unexpected<Error> failFile(std::string_view what, const std::filesystem::path& path) {
  return fail(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Writes the value in host byte order; only this spool reads the bytes back, on the same machine.
void putInt64(std::string& out, int64_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putText(std::string& out, const std::string& text) {
  const auto size = static_cast<uint32_t>(text.size());
  out.append(reinterpret_cast<const char*>(&size), sizeof size);
  out += text;
}

bool getInt64(std::FILE* in, int64_t& value) {
  return std::fread(&value, sizeof value, 1, in) == 1;
}

bool getText(std::FILE* in, std::string& text) {
  uint32_t size = 0;
  if (std::fread(&size, sizeof size, 1, in) != 1) return false;
  text.resize(size);
  // fread returns 0 when asked for 0 bytes, so an empty text is checked separately, or it would
  // read as a failure.
  return size == 0 || std::fread(text.data(), size, 1, in) == 1;
}

}  // namespace

// Each account's finished lines, in the order they were read, as records in a file of its own
// inside a private temporary folder, removed with the spool whatever happened.
class LedgerSpool {
 public:
  // mkdtemp fills in the XXXXXX in place, which is why the pattern is a mutable string, and it
  // creates a folder only its owner can open.
  static Result<std::unique_ptr<LedgerSpool>> create(size_t accounts) {
    std::error_code error;
    const auto temp = std::filesystem::temp_directory_path(error);
    if (error) return fail("find the temporary folder: " + error.message());
    std::string pattern = temp / "tallyfox-ledger-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return failFile("create spool folder", pattern);
    return std::unique_ptr<LedgerSpool>(new LedgerSpool(pattern, accounts));
  }
  LedgerSpool(const LedgerSpool&) = delete;
  LedgerSpool& operator=(const LedgerSpool&) = delete;
  ~LedgerSpool() {
    reading_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Record layout, which read follows field for field: five 8-byte numbers, then four
  // length-prefixed texts. One account's buffer is written out at 64 KiB, or every buffer is once
  // all of them together reach 4 MiB.
  Status append(size_t account, const model::LedgerRow& row) {
    std::string& out = buffers_[account];
    const size_t before = out.size();
    for (int64_t value : {row.lineId, row.entryId, row.debit, row.credit, row.balance})
      putInt64(out, value);
    for (const std::string* text : {&row.date, &row.entryMemo, &row.lineMemo, &row.reconStatus})
      putText(out, *text);
    buffered_ += out.size() - before;
    if (out.size() >= kAccountBuffer) return flush(account);
    if (buffered_ >= kBufferedBytes) return flushAll();
    return {};
  }

  // Writes out what is still in memory; reading needs it.
  Status flushAll() {
    for (size_t account = 0; account < buffers_.size(); ++account) {
      if (auto flushed = flush(account); !flushed) return flushed;
    }
    return {};
  }

  // Reading starts again at the first line of whichever account is read next.
  void rewind() { reading_.reset(); }

  // Up to `most` of the account's next lines; none at its end.
  Result<std::vector<model::LedgerRow>> read(size_t account, int64_t most) {
    // Switching accounts reopens the file from its start, so reading resumes only while the same
    // account is read in a row.
    if (!reading_ || readingAccount_ != account) {
      readingAccount_ = account;
      reading_ = File(std::fopen(fileOf(account).c_str(), "rb"), &std::fclose);
      // No file means nothing was ever written for the account, so it reads as having no lines.
      if (!reading_ && errno != ENOENT) return failFile("open spool", fileOf(account));
    }
    std::vector<model::LedgerRow> rows;
    if (!reading_) return rows;
    model::LedgerRow row;
    // A clean end of file can only come before a record's first field; running out anywhere later
    // means a record was cut short.
    while (static_cast<int64_t>(rows.size()) < most && getInt64(reading_.get(), row.lineId)) {
      if (!getInt64(reading_.get(), row.entryId) || !getInt64(reading_.get(), row.debit) ||
          !getInt64(reading_.get(), row.credit) || !getInt64(reading_.get(), row.balance) ||
          !getText(reading_.get(), row.date) || !getText(reading_.get(), row.entryMemo) ||
          !getText(reading_.get(), row.lineMemo) || !getText(reading_.get(), row.reconStatus))
        return fail("read spool " + fileOf(account).string() + ": record cut short");
      rows.push_back(row);
    }
    if (std::ferror(reading_.get())) return failFile("read spool", fileOf(account));
    return rows;
  }

 private:
  LedgerSpool(std::filesystem::path folder, size_t accounts)
      : folder_(std::move(folder)), buffers_(accounts), reading_(nullptr, &std::fclose) {}

  std::filesystem::path fileOf(size_t account) const { return folder_ / std::to_string(account); }

  // Opens in append mode each time, so the file grows with every flush. fflush is checked because
  // the fclose run by File discards its result.
  Status flush(size_t account) {
    std::string& out = buffers_[account];
    if (out.empty()) return {};
    File file(std::fopen(fileOf(account).c_str(), "ab"), &std::fclose);
    if (!file || std::fwrite(out.data(), out.size(), 1, file.get()) != 1 ||
        std::fflush(file.get()) != 0)
      return failFile("write spool", fileOf(account));
    buffered_ -= out.size();
    out.clear();
    out.shrink_to_fit();
    return {};
  }

  const std::filesystem::path folder_;
  std::vector<std::string> buffers_;
  size_t buffered_ = 0;
  File reading_;
  size_t readingAccount_ = 0;
};

// chunkLines is raised to at least 1. With 0, every window would read 0 lines, never fewer than
// the chunk, and the spooling loops would not end.
GeneralLedgerReader::GeneralLedgerReader(std::shared_ptr<db::Database> db, std::string from,
                                         std::string to, int64_t chunkLines)
    : db_(std::move(db)),
      from_(std::move(from)),
      to_(std::move(to)),
      chunkLines_(chunkLines > 0 ? chunkLines : 1) {}

GeneralLedgerReader::GeneralLedgerReader(GeneralLedgerReader&&) noexcept = default;
GeneralLedgerReader::~GeneralLedgerReader() = default;

Status GeneralLedgerReader::startSpool(db::Connection& conn) {
  auto read = [](const db::Statement& row) {
    return Account{row.int64(0), row.text(1), row.text(2), row.text(3), row.int64(4)};
  };
  // Column 6 is the query's flag for a day total not stored as an integer.
  auto accounts = explainingSumOverflow(
      conn, selectAll(conn, kSelectAccounts, refusingDayTotalsBeyond64Bits(conn, 6, read), from_,
                      from_, to_));
  if (!accounts) return std::unexpected(accounts.error());
  accounts_ = std::move(*accounts);
  accountIndex_.clear();
  for (size_t i = 0; i < accounts_.size(); ++i) accountIndex_.emplace(accounts_[i].id, i);
  spool_.reset();
  auto spool = LedgerSpool::create(accounts_.size());
  if (!spool) return std::unexpected(spool.error());
  spool_ = std::move(*spool);
  lastDate_ = from_;
  lastEntry_ = lastLine_ = 0;
  return {};
}

// Reads up to chunkLines_ lines after the cursor and adds each one to its account's running raw
// balance. It then signs that balance for the account's type and moves the cursor onto the line,
// so the next window resumes right after it. With a chunk of 500 and 1,200 lines, windows return
// 500, 500 and 200, and the short one ends the range.
Result<int64_t> GeneralLedgerReader::spoolWindow(db::Connection& conn) {
  int64_t lines = 0;
  auto spooled = selectEach(
      conn, kSelectWindow,
      [&](const db::Statement& stmt) -> Status {
        model::LedgerRow row{stmt.int64(0), stmt.int64(1), stmt.text(2),  stmt.text(3),
                             stmt.text(4),  stmt.int64(5), stmt.int64(6), 0,
                             stmt.text(7)};
        auto found = accountIndex_.find(stmt.int64(8));
        if (found == accountIndex_.end())
          return fail("general ledger: line of an uncounted account");
        Account& account = accounts_[found->second];
        // Refuses a running total that would not fit in 64 bits, naming the account.
        if (!util::addWithin64Bits(account.raw, row.debit - row.credit))
          return std::unexpected(accountTotalOutOfRange(account.code, account.name));
        row.balance = signedBalance(account.type, account.raw);
        ++lines;
        lastDate_ = row.date;
        lastEntry_ = row.entryId;
        lastLine_ = row.lineId;
        return spool_->append(found->second, row);
      },
      to_, lastDate_, lastEntry_, lastEntry_, lastLine_, chunkLines_);
  if (!spooled) return std::unexpected(spooled.error());
  return lines;
}

// The first transaction builds the spool and reads the commit counter together. Each later window
// reads in its own transaction and goes on only while the counter still holds that value. Any
// commit in between returns kBookChanged, so the caller starts over.
Result<GeneralLedgerReader::Pass> GeneralLedgerReader::spoolInShortReads(db::Connection& conn) {
  auto counter = inTransaction(
      conn,
      [&]() -> Result<std::optional<uint32_t>> {
        if (auto started = startSpool(conn); !started) return std::unexpected(started.error());
        return lockedCommitCounter(conn);
      },
      db::Transaction::Mode::kDeferred);
  if (!counter) return std::unexpected(counter.error());
  // A book in WAL mode keeps no counter, and its readers never hold a writer off.
  if (!*counter) return Pass::kNoCounter;
  for (;;) {
    auto window = inTransaction(
        conn,
        [&]() -> Result<std::optional<int64_t>> {
          auto now = lockedCommitCounter(conn);
          if (!now) return std::unexpected(now.error());
          if (*now != *counter) return std::nullopt;
          return spoolWindow(conn);
        },
        db::Transaction::Mode::kDeferred);
    if (!window) return std::unexpected(window.error());
    if (!*window) return Pass::kBookChanged;
    if (**window < chunkLines_) return Pass::kDone;
    // Runs only when set, after a full window and before the next transaction opens.
    if (betweenWindows_) betweenWindows_();
  }
}

// spoolRange runs this inside one transaction; it reads windows until one comes back short.
Status GeneralLedgerReader::spoolInOneRead(db::Connection& conn) {
  if (auto started = startSpool(conn); !started) return started;
  for (;;) {
    auto window = spoolWindow(conn);
    if (!window) return std::unexpected(window.error());
    if (*window < chunkLines_) return {};
  }
}

// Tries up to kShortReadAttempts short passes, starting over each time the book changed. Without a
// counter it goes straight to a single transaction, which is also the fallback once the attempts
// run out. Buffers are flushed at the end because reading opens the files.
Status GeneralLedgerReader::spoolRange() {
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  for (int attempt = 0; attempt < kShortReadAttempts; ++attempt) {
    auto pass = spoolInShortReads(**conn);
    if (!pass) return std::unexpected(pass.error());
    if (*pass == Pass::kDone) return spool_->flushAll();
    if (*pass == Pass::kNoCounter) break;
  }
  auto spooled = inTransaction(
      **conn, [&] { return spoolInOneRead(**conn); }, db::Transaction::Mode::kDeferred);
  if (!spooled) return spooled;
  return spool_->flushAll();
}

// The first call spools the whole range. Later calls hand out up to chunkLines_ lines of the
// current account, in several chunks in a row for a long account, and an empty LedgerChunk once
// every account is done.
Result<LedgerChunk> GeneralLedgerReader::next() {
  if (!started_) {
    started_ = true;
    if (auto spooled = spoolRange(); !spooled) return std::unexpected(spooled.error());
  }
  while (spool_ && current_ < accounts_.size()) {
    const Account& account = accounts_[current_];
    auto rows = spool_->read(current_, chunkLines_);
    if (!rows) return std::unexpected(rows.error());
    if (rows->empty()) {
      ++current_;
      continue;
    }
    return LedgerChunk{account.id, account.code, account.name, std::move(*rows)};
  }
  return LedgerChunk{};
}

// Starts handing out from the first account again without spooling anew, since started_ stays set.
void GeneralLedgerReader::rewind() {
  current_ = 0;
  if (spool_) spool_->rewind();
}

}  // namespace tallyfox::store
