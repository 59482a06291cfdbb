/*
 * Builds the year-end zip in two phases. prepare reads the statements, chart and reconciliations
 * for 1 January to 31 December and renders them to CSV text held in memory. writeTo then streams
 * those files into the sink, followed by the general ledger and one ledger per account. Both
 * ledgers come from a single GeneralLedger reader that is rewound between the two passes.
 * packNames gives the README and the zip entries the same file names.
 */
#include "handler/year_end_pack.h"

#include <fmt/format.h>

#include <ctime>
#include <unordered_map>

#include "handler/download.h"
#include "handler/ledger_stream.h"
#include "model/report_csv.h"
#include "store/balance.h"
#include "util/csv_writer.h"

namespace tallyfox::handler {
namespace {

// The names of the pack's files for a year that runs from `from` to `to`.
struct PackNames {
  // The dated names are filled by packNames; the chart and reconciliations keep fixed names.
  std::string pnl;
  std::string pnlByMonth;
  std::string balanceSheet;
  std::string trialBalance;
  std::string generalLedger;
  std::string chart = "chart-of-accounts.csv";
  std::string reconciliations = "reconciliations.csv";
};

// For a year Y, from is "Y-01-01" and to is "Y-12-31", so the balance sheet is
// "balance-sheet-Y-12-31.csv" and the P&L names carry both dates.
PackNames packNames(const std::string& from, const std::string& to) {
  return {fmt::format("profit-and-loss-{}-to-{}.csv", from, to),
          fmt::format("pnl-by-month-{}-to-{}.csv", from, to),
          fmt::format("balance-sheet-{}.csv", to), fmt::format("trial-balance-{}.csv", to),
          fmt::format("general-ledger-{}-to-{}.csv", from, to)};
}

// The chart with each account's balance on the entries up to the trial balance's day.
std::vector<model::Account> chartAt(std::vector<model::Account> accounts,
                                    const model::TrialBalanceReport& trial) {
  // Stores each account's raw balance as debit minus credit: debit 500 and credit 200 give 300.
  // Accounts absent from the trial balance get 0, and signedBalance turns the raw figure into the
  // account type's sign.
  std::unordered_map<int64_t, int64_t> raw;
  for (const auto& row : trial.rows) raw.emplace(row.accountId, row.debit - row.credit);
  for (auto& account : accounts) {
    auto found = raw.find(account.id);
    account.balance =
        store::signedBalance(account.accountType, found != raw.end() ? found->second : 0);
  }
  return accounts;
}

// What each file holds and the year's figures, for a reader without a spreadsheet at hand.
std::string readme(const std::string& bookName, int year, const PackNames& names,
                   const model::PnLReport& pnl, const model::BalanceSheetReport& sheet,
                   const model::TrialBalanceReport& trial) {
  using util::formatDollars;
  // Uses CRLF line ends throughout the README.
  std::string text = fmt::format("{} - year-end pack for {}\r\n\r\n", bookName, year);
  text += "Amounts are in dollars, debits and credits as recorded.\r\n\r\nFiles\r\n";
  const std::pair<std::string, std::string> kFiles[] = {
      {names.pnl, fmt::format("profit and loss for {}", year)},
      {names.pnlByMonth, fmt::format("profit and loss for {} by month, with a total column", year)},
      {names.balanceSheet, fmt::format("balance sheet at 31 December {}", year)},
      {names.trialBalance, fmt::format("trial balance at 31 December {}", year)},
      {names.generalLedger,
       fmt::format("every line of {} by account, date and entry, with each account's running "
                   "balance (brought forward from earlier years)",
                   year)},
      {names.chart, fmt::format("chart of accounts with balances at 31 December {}", year)},
      {"ledgers/<code>.csv",
       fmt::format("the ledger of each account with a line in {}, balances brought forward", year)},
      {names.reconciliations,
       fmt::format("bank reconciliations with a statement date in {}; Reconciled At is empty "
                   "while one is open",
                   year)},
  };
  for (const auto& [name, what] : kFiles) text += fmt::format("  {}: {}\r\n", name, what);
  // The trial balance is reported as balanced only when total debits equal total credits exactly.
  const bool balances = trial.totalDebit == trial.totalCredit;
  text += fmt::format("\r\nTotals\r\n");
  text += fmt::format("  Net income for {}: {}\r\n", year, formatDollars(pnl.netIncome));
  text += fmt::format("  Total assets at 31 December {}: {}\r\n", year,
                      formatDollars(sheet.totalAssets));
  text += fmt::format("  Total liabilities at 31 December {}: {}\r\n", year,
                      formatDollars(sheet.totalLiabilities));
  text += fmt::format("  Total equity at 31 December {}: {}\r\n", year,
                      formatDollars(sheet.totalEquity));
  text +=
      fmt::format("  Trial balance: debits {}, credits {}: {}\r\n", formatDollars(trial.totalDebit),
                  formatDollars(trial.totalCredit), balances ? "balances" : "does not balance");
  return text;
}

// A text sink into the zip's current entry that keeps the zip's own failure in `zipped`, so the
// caller answers with it rather than with the sink's plain refusal.
TextSink zipTextSink(util::ZipWriter& zip, Status& zipped) {
  // Captures zip and zipped by reference, so both must outlive the sink. Each write overwrites
  // zipped, and a false return stops the writer.
  return [&zip, &zipped](std::string_view text) {
    zipped = zip.write(text);
    return zipped.has_value();
  };
}

// Adds the year's general ledger as one entry whose length is written after its data.
Status addGeneralLedger(util::ZipWriter& zip, store::GeneralLedgerReader& reader,
                        const std::string& name, time_t now) {
  // Starts the entry with no size given, since the ledger's length is unknown until it has been
  // streamed.
  if (auto begun = zip.beginEntry({name, std::nullopt, now}); !begun) return begun;
  // Reads the first chunk before any CSV text is written, so a read failure returns with the entry
  // still empty.
  auto first = reader.next();
  if (!first) return std::unexpected(first.error());
  Status zipped;
  auto sent = writeGeneralLedgerCSV(reader, std::move(*first), zipTextSink(zip, zipped));
  // A failed zip write is returned in preference to the writer's own result, which would only
  // report the sink's refusal.
  return zipped ? sent : zipped;
}

// Adds ledgers/<code>.csv for each account of the year, from the lines the reader has read.
Status addAccountLedgers(util::ZipWriter& zip, store::GeneralLedgerReader& reader, time_t now) {
  // Rewinds the reader so the second pass starts again from the first line already read for the
  // general ledger.
  reader.rewind();
  auto first = reader.next();
  if (!first) return std::unexpected(first.error());
  // Uses 0 for "no entry open yet", so the first chunk always begins the first account file.
  int64_t current = 0;
  std::string out;
  Status zipped;
  const TextSink toZip = zipTextSink(zip, zipped);
  auto written =
      forEachChunk(reader, std::move(*first), [&](const store::LedgerChunk& chunk) -> Status {
        // Chunks are taken to come grouped by account. When the account changes, pending text is
        // flushed into the previous entry before the next one begins.
        if (chunk.accountId != current) {
          if (auto sent = sendPiece(out, toZip, true); !sent) return sent;
          current = chunk.accountId;
          if (auto begun = zip.beginEntry(
                  {"ledgers/" + safeFileName(chunk.code) + ".csv", std::nullopt, now});
              !begun)
            return begun;
          model::appendLedgerHeader(out);
        }
        for (const auto& row : chunk.rows) {
          model::appendLedgerRecord(out, row);
          // Offers each record to sendPiece with the final-flush flag off; the true calls at
          // boundaries push out whatever is left.
          if (auto sent = sendPiece(out, toZip, false); !sent) return sent;
        }
        return {};
      });
  // Sends the last account's remaining text only when every chunk succeeded.
  if (written) written = sendPiece(out, toZip, true);
  return zipped ? written : zipped;
}

}  // namespace

Result<std::unique_ptr<YearEndPack>> YearEndPack::prepare(const YearEndSources& sources, int year,
                                                          std::string bookName) {
  // The constructor is private, so the pack is built with new rather than make_unique.
  std::unique_ptr<YearEndPack> pack(new YearEndPack(sources.reports, year, std::move(bookName)));
  const std::string from = pack->from();
  const std::string to = pack->to();
  // Each read returns on its first failure, so a pack is handed back only when every in-memory
  // file can be rendered.
  auto pnl = sources.reports->PnL(from, to);
  if (!pnl) return std::unexpected(pnl.error());
  auto byMonth = sources.reports->PnLByMonth(from, to);
  if (!byMonth) return std::unexpected(byMonth.error());
  auto sheet = sources.reports->BalanceSheet(to);
  if (!sheet) return std::unexpected(sheet.error());
  auto trial = sources.reports->TrialBalance(to);
  if (!trial) return std::unexpected(trial.error());
  auto accounts = sources.accounts->List("", std::nullopt);
  if (!accounts) return std::unexpected(accounts.error());
  auto reconciliations = sources.reconciliations->ListDated(from, to);
  if (!reconciliations) return std::unexpected(reconciliations.error());

  const PackNames names = packNames(from, to);
  // The order here is the entry order in the zip, with the README first.
  pack->files_ = {
      {"README.txt", readme(pack->bookName_, year, names, *pnl, *sheet, *trial)},
      {names.pnl, model::pnlCSV(*pnl)},
      {names.pnlByMonth, model::pnlByMonthCSV(*byMonth)},
      {names.balanceSheet, model::balanceSheetCSV(*sheet)},
      {names.trialBalance, model::trialBalanceCSV(*trial)},
      {names.chart, model::chartCSV(chartAt(*accounts, *trial))},
      {names.reconciliations, model::reconciliationsCSV(*reconciliations, *accounts)},
  };
  return pack;
}

// {:04} pads the year to four digits, so year 987 gives "0987-01-01".
std::string YearEndPack::from() const { return fmt::format("{:04}-01-01", year_); }
std::string YearEndPack::to() const { return fmt::format("{:04}-12-31", year_); }

std::string YearEndPack::fileName() const {
  return fmt::format("{} {:04} year-end.zip", bookName_, year_);
}

Status YearEndPack::writeTo(const util::ZipSink& sink) const {
  auto zip = util::ZipWriter::open(sink);
  if (!zip) return std::unexpected(zip.error());
  // Reads the clock once so every entry carries the same timestamp.
  const time_t now = std::time(nullptr);
  for (const auto& [name, content] : files_) {
    if (auto added = (*zip)->addFile(name, content, now); !added) return added;
  }
  // One read of the year's lines makes both the general ledger and the account ledgers.
  auto ledger = reports_->GeneralLedger(from(), to());
  // Recomputes the names to get the general ledger's name, which is not kept in files_.
  if (auto added = addGeneralLedger(**zip, ledger, packNames(from(), to()).generalLedger, now);
      !added)
    return added;
  if (auto added = addAccountLedgers(**zip, ledger, now); !added) return added;
  // Called only after every entry was added; an earlier failure returns without finishing the zip.
  return (*zip)->finish();
}

}  // namespace tallyfox::handler
