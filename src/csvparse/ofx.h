// The bank download format (OFX 1.x SGML and 2.x XML, whatever the file's extension): bank and
// card statements, their transactions, currency and ledger balance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csvparse/records.h"
#include "util/result.h"

namespace tallyfox::csvparse {

enum class OfxStatementType { kBank, kCreditCard };

// One bank (STMTRS) or card (CCSTMTRS) statement of a download.
struct OfxStatement {
  OfxStatementType type = OfxStatementType::kBank;
  std::string accountId;  // ACCTID as written; empty when the file names none
  std::string currency;   // CURDEF as written; empty when absent
  // In file order. Each row's amount is TRNAMT as written, its currency CURDEF lowered and its
  // fitid FITID.
  std::vector<ParsedTransaction> rows;
  std::optional<LedgerBalance>
      ledgerBalance;  // LEDGERBAL; left out unless both BALAMT and DTASOF read
};

// Whether `bytes` look like a download: after white space and a byte-order mark they start
// with "OFXHEADER:", or they hold an <OFX> tag anywhere (any letter case).
bool looksLikeOfx(std::string_view bytes);

// Every bank and card statement of the file, in order. Text is converted to UTF-8 from the
// character set the header declares (Windows-1252 for CHARSET 1252 or Latin-1, and for text
// that is not valid UTF-8 under any other declaration). Each transaction (STMTTRN) needs
// DTPOSTED (its first eight digits a calendar date), TRNAMT (optional sign, digits and at most
// one '.' or ',' separator; more than two decimals round half away from zero) and FITID;
// its description is NAME and MEMO joined by a space when both are present and differ, else
// whichever is present. Failures name the transaction by its 1-based position in the file:
// "transaction %d: missing <TAG>", "transaction %d: invalid date %q", "transaction %d:
// invalid amount %q". A file without an <OFX> element fails "not an OFX file"; one without
// a bank or card statement "no bank or card statement in the file". Work is linear in the
// size of the input however deeply its tags nest.
Result<std::vector<OfxStatement>> ParseOfx(std::string_view bytes);

}  // namespace tallyfox::csvparse
