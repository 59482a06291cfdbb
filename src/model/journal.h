// API records of journal entries and their lines, and their JSON forms.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tallyfox::model {

// Entry sources.
inline constexpr const char* kSourceManual = "manual";
inline constexpr const char* kSourceImport = "import";
inline constexpr const char* kSourceReversal = "reversal";

// Line statuses; every new line starts uncleared.
inline constexpr const char* kStatusUncleared = "uncleared";
inline constexpr const char* kStatusCleared = "cleared";
inline constexpr const char* kStatusReconciled = "reconciled";

// One posting of an entry to one account. On a stored line exactly one of debit and
// credit is positive and the other is 0. Account name and code are filled when read.
struct JournalLine {
  int64_t id = 0;
  int64_t entryId = 0;
  int64_t accountId = 0;
  std::string accountName;
  std::string accountCode;
  int64_t debit = 0;   // cents
  int64_t credit = 0;  // cents
  std::string memo;
  std::string reconStatus = kStatusUncleared;
};

// A dated posting whose lines balance (debits equal credits); lines in line id order.
struct JournalEntry {
  int64_t id = 0;
  std::string date;  // YYYY-MM-DD as stored
  std::string memo;
  std::string source = kSourceManual;
  std::optional<int64_t> refEntryId;  // the entry a reversal reverses
  std::optional<int64_t> reversedBy;  // the lowest-id entry that reverses this one
  std::vector<JournalLine> lines;
  std::string createdAt;
};

struct CreateJournalLineRequest {
  int64_t accountId = 0;
  int64_t debit = 0;
  int64_t credit = 0;
  std::string memo;
};

struct CreateJournalEntryRequest {
  std::string date;
  std::string memo;
  std::vector<CreateJournalLineRequest> lines;
};

// New amounts for one line of the entry.
struct UpdateJournalLineRequest {
  int64_t id = 0;
  int64_t debit = 0;
  int64_t credit = 0;
};

struct UpdateJournalEntryRequest {
  std::optional<std::string> date;
  std::optional<std::string> memo;
  std::vector<UpdateJournalLineRequest> lines;
};

// Each parses a request body; anything the record cannot hold fails with "invalid JSON".
Result<CreateJournalEntryRequest> parseCreateJournalEntryRequest(std::string_view body);
Result<UpdateJournalEntryRequest> parseUpdateJournalEntryRequest(std::string_view body);
// The target account of a line move ({"account_id", "memo"}; the memo is read but unused).
Result<int64_t> parseLineAccountRequest(std::string_view body);

// Account name and code are left out when empty.
nlohmann::ordered_json toJSON(const JournalLine& line);
// "lines" is left out when the entry has none.
nlohmann::ordered_json toJSON(const JournalEntry& entry);

}  // namespace tallyfox::model
