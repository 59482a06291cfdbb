// The CSV forms of the reports, the chart of accounts and an account's ledger, for spreadsheets.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/account.h"
#include "model/reconciliation.h"
#include "model/report.h"

namespace tallyfox::model {

// Each gives the whole file: a header row, then the rows, CRLF-ended (util::appendCsvRecord).
std::string pnlCSV(const PnLReport& report);
std::string pnlByMonthCSV(const PnLByMonthReport& report);
std::string balanceSheetCSV(const BalanceSheetReport& report);
std::string trialBalanceCSV(const TrialBalanceReport& report);
// `accounts` in chart order; a parent is shown by its code when it is among them.
std::string chartCSV(const std::vector<Account>& accounts);
std::string ledgerCSV(const std::vector<LedgerRow>& rows);
// Each reconciliation with its account's code and name (looked up in `accounts`); "Reconciled
// At" is empty while one is open.
std::string reconciliationsCSV(const std::vector<Reconciliation>& reconciliations,
                               const std::vector<Account>& accounts);

// The header and one record of the ledger CSV, for writers that go row by row.
void appendLedgerHeader(std::string& out);
void appendLedgerRecord(std::string& out, const LedgerRow& row);

// The same for the general ledger, whose records lead with the line's account.
void appendGeneralLedgerHeader(std::string& out);
void appendGeneralLedgerRecord(std::string& out, std::string_view code, std::string_view name,
                               const LedgerRow& row);

}  // namespace tallyfox::model
