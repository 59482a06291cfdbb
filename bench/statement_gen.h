// Benchmark data: statements of N rows and books with M rules, made the same on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/database.h"
#include "util/result.h"

namespace tallyfox::bench {

// One rule as the generator writes it: a memo and either one account or a 60/40 split.
struct GeneratedRule {
  std::string memo;
  int64_t accountId = 0;
  int64_t splitAccountId = 0;  // non-zero: a split rule over both accounts
};

// `count` rules with distinct vendor-like memos over the book's postable expense accounts;
// one in ten is a split rule. Fails when the book has fewer than two such accounts.
Result<std::vector<GeneratedRule>> generateRules(db::Database& db, size_t count);

// Writes the rules in one transaction, with their normalized memos and vendor keys.
Status writeRules(db::Database& db, const std::vector<GeneratedRule>& rules);

// A checking statement of `rows` rows in the bank's export format, dated through 2024: half of
// the memos are rules' memos, a fifth share a rule's vendor key with a store number added, and
// the rest are unknown merchants. No amount is 0.
std::string generateStatement(const std::vector<GeneratedRule>& rules, size_t rows);

}  // namespace tallyfox::bench
