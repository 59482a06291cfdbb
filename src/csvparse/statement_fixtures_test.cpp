// Every statement file kept in tests/fixtures, run through the parser its folder names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "csvparse/generic.h"
#include "csvparse/statement.h"
#include "csvparse/values.h"
#include "util/unicode.h"

namespace tallyfox::csvparse {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<ParsedTransaction>;

// Each subfolder's name is used as the format code for its files.
const fs::path kStatements = fs::path(TALLYFOX_FIXTURES_DIR) / "statements";

// Read in binary so line endings, including those of the CR-only files, reach the parsers
// unchanged; an absent file reads as empty.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What must hold for every row any parser returns.
void expectSoundRows(const std::string& format, const Rows& rows) {
  // parseDate must give back the same string, which holds only for a canonical YYYY-MM-DD calendar
  // date. Payout fields must stay zero or empty outside stripe_payout.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.date + " " + row.description);
    auto date = parseDate(row.date);
    EXPECT_TRUE(date.has_value() && *date == row.date) << "not a YYYY-MM-DD calendar date";
    EXPECT_EQ(util::trimSpace(row.description), row.description);
    EXPECT_EQ(util::trimSpace(row.category), row.category);
    if (format != "stripe_payout") {
      EXPECT_EQ(row.gross, 0);
      EXPECT_EQ(row.fee, 0);
      EXPECT_EQ(row.category, "");
    }
  }
}

// A generic file read with the mapping its own header suggests reads exactly as detected.
void expectMappedReadsAlike(std::string_view content, const ParsedStatement& detected) {
  // The header's detected mapping is passed back as a user mapping, which takes parseGeneric's
  // mapped branch. Both reads leave dateOrder unset, so the order is guessed the same way, and
  // rows and ambiguity must match.
  auto headers = ReadHeaders(content);
  ASSERT_TRUE(headers.has_value()) << headers.error().message;
  auto mapped = parseStatement("generic", content, {.mapping = DetectMapping(*headers)});
  ASSERT_TRUE(mapped && *mapped) << (*mapped).error().message;
  EXPECT_EQ((*mapped)->rows, detected.rows);
  EXPECT_EQ((*mapped)->dateOrderAmbiguous, detected.dateOrderAmbiguous);
}

// The outcome of a fixture: its row count and first row, or its error.
struct Known {
  size_t rows = 0;
  ParsedTransaction first;
  const char* error = nullptr;
};

// Keyed by folder/file name. Positional initializers follow ParsedTransaction's field order: date,
// description, amount, gross, fee, category, currency. So the stripe row {"2023-10-13", "Reserved
// Funds", 65, 65, 0, "risk_reserved_funds", "tes"} is net 65, gross 65, fee 0. Entries that omit
// balance expect it unset, and the checking entries with .balance also pin the running balance.
const std::map<std::string, Known> kKnown = {
    {"chase_checking/finkit-chase-checking-variant-5-columns.csv",
     {8, {.date = "2024-01-15", .description = "AMAZON.COM", .amount = -4599, .balance = -4599}}},
    {"chase_checking/ghost-subscriptions-chase-checking.csv",
     {3,
      {.date = "2026-10-13",
       .description = "NETFLIX.COM 866-579-7172 CA",
       .amount = -1549,
       .balance = 120000}}},
    {"chase_checking/personal-finance-tracker-chase-checking-no-details-column.csv",
     {3, {"2026-01-15", "RESTAURANT ABC", -4550}}},
    {"chase_checking/walletwhisper-chase-checking-Chase5678_Activity.CSV",
     {10,
      {.date = "2026-10-22",
       .description = "WHOLEFDS 042 NYC",
       .amount = -6420,
       .balance = 5000000}}},
    {"chase_checking/walletwhisper-chase-checking-small.csv",
     {4,
      {.date = "2026-10-01",
       .description = "CHASE CREDIT CRD AUTOPAY 123456",
       .amount = -50000,
       .balance = 450000}}},
    {"chase_credit/banana-chase-credit-anonymized-format1.csv",
     {11, {"2023-12-10", "SANSIT #282", -4904}}},
    {"chase_credit/banana-chase-credit-sample.csv", {11, {"2023-12-10", "INFORM #123", -8704}}},
    {"chase_credit/card-to-use-chase-credit.csv", {7, {"2026-11-02", "WHOLEFDS MKT 10234", -8410}}},
    {"chase_credit/spend-analyzer-chase-credit-5-months.csv",
     {192, {"2026-09-27", "PG&E WEBRECURRING", -13991}}},
    {"chase_credit/walletwhisper-chase-credit-Chase1234_Activity.CSV",
     {6, {"2026-10-10", "SHELL OIL 123456 HOUSTON TX", -3550}}},
    // A carriage return alone ends no line: the whole file is one header record.
    {"chase_credit/jdmullin-ledger-chase-credit-legacy-header-cr-only.csv",
     {0, {}, "missing 'Amount' column"}},
    {"stripe_payout/banana-stripe-balance-reserved-funds-anonymized.csv",
     {12, {"2023-10-13", "Reserved Funds", 65, 65, 0, "risk_reserved_funds", "tes"}}},
    {"stripe_payout/banana-stripe-itemized-with-payout-id-anonymized.csv",
     {7,
      {"2023-04-12", "Prodo Orage Adde'i Vite: Men veraest in\xC3\xA9 at alis-anget", 11622, 12000,
       378, "pribus", "ror"}}},
    {"stripe_payout/banana-stripe-payout-reconciliation-all-columns-2025.csv",
     {2, {"2025-01-07", "Gutschein", 9905, 10200, 295, "charge", "chf"}}},
    {"stripe_payout/banana-stripe-legacy-balance-history-comma-decimals.csv",
     {0, {}, "missing 'available_on' column"}},
    {"stripe_payout/csv2ofx-stripe-payments-export-NOT-balance-report.csv",
     {0, {}, "missing 'available_on' column"}},
    {"stripe_payout/hledger-stripe-balance-change-from-activity-utc.csv",
     {2, {"2020-01-27", "", 1200, 1200, 0, "charge", "usd"}}},
    {"generic/csv2ofx-capitalone-card-debit-credit-iso-dates.csv",
     {2, {"2015-12-31", "Airplanes R Us", -100000}}},
    {"generic/csv2ofx-schwab-checking-withdrawal-deposit-columns.csv",
     {4, {"2022-08-17", "Deposit Mobile Banking", 2000}}},
    {"generic/hledger-bankofireland-checking-debit-credit.csv",
     {2, {"2012-07-12", "LODGMENT       529898", 1000}}},
    {"generic/reckon-card-dollar-amount-padded-description.csv",
     {1, {"2017-07-06", "TRIPLE T CAR WASH CHAMPAIGN    IL", 2700}}},
    {"generic/csv2ofx-mint-export-cr-only-line-endings.csv", {0, {}}},
    // Day first: some dates have a day above 12.
    {"generic/bank2ynab-bank-of-ireland-debit-credit-padded-details.csv",
     {27, {"2017-09-01", "Random Name      GP", 42803}}},
    {"generic/bank2ynab-sg-bank-preamble-blank-lines-continuation-rows.csv",
     {0, {}, "missing date column"}},
    {"generic/csv2ofx-pc-mastercard-unsigned-amounts.csv", {0, {}, "missing description column"}},
    {"generic/full-fledged-hledger-lloyds-debit-credit-ddmmyyyy.csv",
     {0, {}, "missing description column"}},
    {"generic/reckon-paypal-export-bom-lost-in-store-trailing-blank-line.csv",
     {0, {}, "missing amount column"}},
    {"generic/reckon-headerless-parentheses-negatives-dollar-signs.csv",
     {0, {}, "missing date column"}},
};

// Keeps only the rows, dropping the ambiguity flag, the statement list and the ledger balance.
Result<Rows> rowsOf(const Result<ParsedStatement>& statement) {
  if (!statement) return std::unexpected(statement.error());
  return statement->rows;
}

void expectKnownOutcome(const Known& known, const Result<Rows>& rows) {
  if (known.error) {
    // On an unexpected success the message shows how many rows were read.
    ASSERT_FALSE(rows.has_value()) << "parsed " << rows->size() << " rows";
    EXPECT_EQ(rows.error().message, known.error);
    return;
  }
  ASSERT_TRUE(rows.has_value()) << rows.error().message;
  ASSERT_EQ(rows->size(), known.rows);
  // Only the first row is compared in full; the rest are covered by the row count and
  // expectSoundRows.
  if (known.rows > 0) {
    EXPECT_EQ(rows->front(), known.first);
  }
}

TEST(StatementFixtures, EachParsesSoundlyOrFailsWithAMessage) {
  // Without the directory the loops would find nothing, and only the per-format counts below would
  // fail, less clearly.
  ASSERT_TRUE(fs::is_directory(kStatements)) << kStatements;
  std::map<std::string, int> filesPerFormat;
  std::set<std::string> seen;
  for (const auto& folder : fs::directory_iterator(kStatements)) {
    if (!folder.is_directory()) continue;
    const std::string format = folder.path().filename().string();
    for (const auto& file : fs::directory_iterator(folder.path())) {
      const std::string name = format + "/" + file.path().filename().string();
      SCOPED_TRACE(name);
      const std::string content = readFile(file.path());
      // Default options: no mapping, guessed date order, statement 0.
      auto rows = parseStatement(format, content, {});
      // The outer optional is empty only when the folder name is no format code, so every
      // subfolder must be one.
      ASSERT_TRUE(rows.has_value()) << "folder names no statement format";
      ++filesPerFormat[format];
      // Every file must either parse into sound rows or fail with a non-empty message; files not
      // in kKnown are checked only this far.
      if (*rows) {
        expectSoundRows(format, (*rows)->rows);
        if (format == "generic") expectMappedReadsAlike(content, **rows);
      } else {
        EXPECT_FALSE(rows->error().message.empty());
      }
      if (auto known = kKnown.find(name); known != kKnown.end()) {
        expectKnownOutcome(known->second, rowsOf(*rows));
        seen.insert(name);
      }
    }
  }
  // Each of these four formats must have had at least one file read, so an emptied or renamed
  // folder does not pass by testing nothing.
  for (const char* format : {"chase_checking", "chase_credit", "stripe_payout", "generic"}) {
    EXPECT_GT(filesPerFormat[format], 0) << "no fixtures for " << format;
  }
  // Each kKnown entry must have matched a file, so a renamed or deleted fixture fails here instead
  // of going unchecked.
  for (const auto& [name, known] : kKnown) {
    EXPECT_TRUE(seen.contains(name)) << "fixture missing: " << name;
  }
}

// Files the detection can't map read through the columns a user would pick.
TEST(StatementFixtures, ReadThroughAUserMapping) {
  struct Case {
    const char* file;
    ColumnMapping mapping;
    Known known;
  };
  // Mappings are positional: date, description, amount, debit and credit columns. These three
  // files fail detection in kKnown. The Lloyds file maps no amount column and reads its movements
  // from the debit and credit columns, its first row giving -276.
  const Case kCases[] = {
      {"csv2ofx-pc-mastercard-unsigned-amounts.csv",
       {"Date", "Merchant Name", "Amount", "", ""},
       {2, {"2019-01-10", "Mobil", 3633}}},
      {"reckon-paypal-export-bom-lost-in-store-trailing-blank-line.csv",
       {"Date", "Name", "Net", "", ""},
       {1, {"2019-12-27", "Humble Bundle, Inc.", -749}}},
      {"full-fledged-hledger-lloyds-debit-credit-ddmmyyyy.csv",
       {"Transaction Date", "Transaction Description", "", "Debit Amount", "Credit Amount"},
       {4, {"2017-04-07", "OASIS COFFEE", -276}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    // Only the mapping is set, so the date order is still guessed from the file.
    auto rows = parseStatement("generic", readFile(kStatements / "generic" / c.file),
                               {.mapping = c.mapping});
    // A failing read also reaches expectKnownOutcome; rows are checked for soundness only when the
    // read succeeded.
    expectKnownOutcome(c.known, rowsOf(*rows));
    if (*rows) expectSoundRows("generic", (*rows)->rows);
  }
}

// The checking exports' running balances give the balance before their earliest movement,
// whichever way the file runs; a file with empty balance cells gives none.
TEST(StatementFixtures, CheckingExportsGiveTheirOpeningBalance) {
  struct Case {
    const char* file;
    std::optional<int64_t> opening;
  };
  // Oldest-first files take their first row. finkit's balance -4599 after a -4599 movement gives
  // 0, and walletwhisper-small's 450000 after -50000 gives 500000. Newest-first files take the
  // earliest-dated row from the end, so their opening does not come from the first row listed in
  // kKnown. The no-details file has no balances, hence nullopt.
  const Case kCases[] = {
      {"finkit-chase-checking-variant-5-columns.csv", 0},                     // oldest first
      {"walletwhisper-chase-checking-small.csv", 500000},                     // oldest first
      {"ghost-subscriptions-chase-checking.csv", -177252},                    // newest first
      {"walletwhisper-chase-checking-Chase5678_Activity.CSV", 9560630},       // newest first
      {"personal-finance-tracker-chase-checking-no-details-column.csv", {}},  // no balances
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    auto statement =
        parseStatement("chase_checking", readFile(kStatements / "chase_checking" / c.file), {});
    ASSERT_TRUE(statement && *statement) << (*statement).error().message;
    EXPECT_EQ(openingBalance((*statement)->rows), c.opening);
  }
}

// The two Irish bank files: one shows its dates are day first, the other fits either order.
TEST(StatementFixtures, GenericDateOrderIsGuessedFromTheFile) {
  struct Case {
    const char* file;
    bool ambiguous;
    const char* firstDate;
  };
  // The first file has a day above 12 somewhere, so day first is decided and not ambiguous. The
  // second fits either order, so it is read month first and flagged.
  const Case kCases[] = {
      {"bank2ynab-bank-of-ireland-debit-credit-padded-details.csv", false, "2017-09-01"},
      {"hledger-bankofireland-checking-debit-credit.csv", true, "2012-07-12"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    auto statement = parseStatement("generic", readFile(kStatements / "generic" / c.file), {});
    ASSERT_TRUE(statement && *statement) << (*statement).error().message;
    EXPECT_EQ((*statement)->dateOrderAmbiguous, c.ambiguous);
    EXPECT_EQ((*statement)->rows.front().date, c.firstDate);
  }
}

}  // namespace
}  // namespace tallyfox::csvparse
