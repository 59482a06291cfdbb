#include "store/import_store.h"

#include <openssl/evp.h>

#include "store/memo_key.h"
#include "util/unicode.h"

namespace tallyfox::store {
namespace {

constexpr const char* kRecordedHashesHead =
    "SELECT line_hash FROM import_hashes WHERE line_hash IN ";

std::string lowerHex(const unsigned char* bytes, size_t size) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0f];
  }
  return hex;
}

// The suggestion of the row's rule: its account for a single rule, "Auto-split" for a
// split rule, nothing for a rule of any other shape.
void suggestRule(const model::Rule& rule, model::ImportPreviewRow& row) {
  if (rule.ruleType == model::kRuleSingle && rule.accountId) {
    row.autoAccountId = rule.accountId;
    row.autoCategory = rule.accountName;
  } else if (rule.ruleType == model::kRuleSplit) {
    row.autoSplit = true;
    row.autoCategory = model::kAutoSplitCategory;
  }
}

}  // namespace

std::string computeHash(int64_t accountId, std::string_view date, std::string_view description,
                        int64_t amount) {
  std::string text = std::to_string(accountId);
  text += '|';
  text += date;
  text += '|';
  text += util::trimSpace(description);
  text += '|';
  text += std::to_string(amount);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // SHA-256 over memory cannot fail short of the process running out of memory.
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  return lowerHex(digest, size);
}

Result<std::unordered_set<std::string>> ImportStore::CheckDuplicates(
    std::span<const std::string> hashes) const {
  std::unordered_set<std::string> recorded;
  if (hashes.empty()) return recorded;
  auto conn = db_->acquire();
  if (!conn) return std::unexpected(conn.error());
  auto read = queryInBatches(**conn, kRecordedHashesHead, "", hashes, hashBatchSize_,
                             [&](const db::Statement& row) -> Status {
                               recorded.insert(row.text(0));
                               return {};
                             });
  if (!read) return std::unexpected(read.error());
  return recorded;
}

Result<std::vector<model::ImportPreviewRow>> ImportStore::Preview(
    int64_t accountId, std::span<const csvparse::ParsedTransaction> rows) const {
  std::vector<std::string> hashes;
  std::vector<std::string> memos;
  hashes.reserve(rows.size());
  memos.reserve(rows.size());
  for (const auto& row : rows) {
    hashes.push_back(computeHash(accountId, row.Date, row.Description, row.Amount));
    memos.push_back(NormalizeMemo(row.Description));
  }
  auto recorded = CheckDuplicates(hashes);
  if (!recorded) return std::unexpected(recorded.error());

  // Suggestions are a convenience: a failed lookup shows rows without them.
  const RuleMatches matches = rules_->MatchRules(memos).value_or(RuleMatches{});
  std::vector<std::string> unmatched;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!matches.contains(memos[i]) && !recorded->contains(hashes[i]))
      unmatched.push_back(memos[i]);
  }
  const FuzzyMatches fuzzy =
      rules_->FuzzyMatchRules(unmatched, kFuzzyMinScore).value_or(FuzzyMatches{});

  std::vector<model::ImportPreviewRow> preview;
  preview.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& parsed = rows[i];
    auto& row = preview.emplace_back();
    row.date = parsed.Date;
    row.description = parsed.Description;
    row.amount = parsed.Amount;
    row.hash = std::move(hashes[i]);
    row.duplicate = recorded->contains(row.hash);
    row.gross = parsed.Gross;
    row.fee = parsed.Fee;
    row.category = parsed.Category;
    if (auto rule = matches.find(memos[i]); rule != matches.end()) {
      suggestRule(rule->second, row);
    } else if (auto suggestion = fuzzy.find(memos[i]); suggestion != fuzzy.end()) {
      row.fuzzyAccountId = suggestion->second.accountId;
      row.fuzzyCategory = suggestion->second.accountName;
      row.fuzzyScore = suggestion->second.score;
    }
  }
  return preview;
}

}  // namespace tallyfox::store
