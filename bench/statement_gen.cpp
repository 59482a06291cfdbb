/*
 * Produces repeatable benchmark input from fixed word tables and index arithmetic, with no random
 * source. generateRules reads the book's postable expense accounts and derives one GeneratedRule
 * per index. writeRules stores those rules as categorize_rules rows keyed by normalized memo.
 * generateStatement builds a CSV whose memos mostly come from the same rules, so a caller writes
 * the rules first and the statement's rows then meet rules already in the book.
 */
#include "statement_gen.h"

#include <fmt/format.h>

#include <array>

#include "model/rule.h"
#include "store/memo_key.h"

namespace tallyfox::bench {
namespace {

// 40 first words times 25 second words give ruleMemo 1000 two-word memos before it adds a third
// word.
constexpr std::array kFirstWords = {
    "BLUE",     "HARBOR",  "SUMMIT",  "MAPLE",  "CEDAR",  "GOLDEN",  "SILVER",   "NORTH",
    "RIVER",    "STONE",   "EAGLE",   "PINE",   "COPPER", "ORCHARD", "PRAIRIE",  "LAKESIDE",
    "MERIDIAN", "ATLAS",   "BEACON",  "CANYON", "FALCON", "GRANITE", "HIGHLAND", "IVORY",
    "JUNIPER",  "KESTREL", "LANTERN", "MESA",   "NOVA",   "OAKWOOD", "PIONEER",  "QUARRY",
    "REDWOOD",  "SAGE",    "TIMBER",  "UNION",  "VALLEY", "WILLOW",  "YARROW",   "ZENITH"};
constexpr std::array kSecondWords = {"COFFEE",   "SUPPLY",   "HARDWARE",  "PRINTING", "LOGISTICS",
                                     "BAKERY",   "FUEL",     "TELECOM",   "CLOUD",    "OFFICE",
                                     "GRILL",    "PHARMACY", "MARKET",    "STUDIO",   "FREIGHT",
                                     "SOFTWARE", "ELECTRIC", "INSURANCE", "CATERING", "PARKING",
                                     "HOSTING",  "DESIGN",   "LEGAL",     "TRAVEL",   "OUTFITTERS"};

constexpr const char* kPostableExpenses =
    "SELECT id FROM accounts WHERE account_type = 'expense' AND active = 1 AND placeholder = 0 "
    "AND code != '9000' ORDER BY code";
constexpr const char* kInsertRule =
    "INSERT INTO categorize_rules (normalized_memo, rule_type, account_id, splits, vendor_key) "
    "VALUES (?, ?, ?, ?, ?)";

// February has 29 days here, so the 366-day year ends exactly at the table's last entry.
constexpr int kDaysPerMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// "MM/DD/2024" for day `day` (0-365) of the leap year 2024.
std::string dateOf(size_t day) {
  // Subtracts whole months until the remainder fits. day must be below 366 or month runs past the
  // table; generateStatement keeps it there with i % 366. Example: day 59 takes 31 for the first
  // month and stops at month index 1 with 28, printed as 02/29.
  int month = 0;
  while (day >= static_cast<size_t>(kDaysPerMonth[month])) day -= kDaysPerMonth[month++];
  return fmt::format("{:02}/{:02}/2024", month + 1, day + 1);
}

// The memo of rule `index`: two words, and a third word once the pairs run out.
std::string ruleMemo(size_t index) {
  const size_t pairs = kFirstWords.size() * kSecondWords.size();
  // The first word comes from index mod 40 and the second from index / 40 mod 25, so index 41
  // gives HARBOR SUPPLY.
  std::string memo = fmt::format("{} {}", kFirstWords[index % kFirstWords.size()],
                                 kSecondWords[(index / kFirstWords.size()) % kSecondWords.size()]);
  // From index 1000 on, a third word is chosen by index / 1000, so index 1000 is BLUE COFFEE
  // HARBOR; memos stay distinct for every index below 40000.
  if (index >= pairs) memo += fmt::format(" {}", kFirstWords[(index / pairs) % kFirstWords.size()]);
  return memo;
}

}  // namespace

Result<std::vector<GeneratedRule>> generateRules(db::Database& db, size_t count) {
  std::vector<int64_t> accounts;
  {
    auto conn = db.acquire();
    if (!conn) return std::unexpected(conn.error());
    auto stmt = (*conn)->prepare(kPostableExpenses);
    if (!stmt) return std::unexpected(stmt.error());
    for (;;) {
      auto row = stmt->step();
      if (!row) return std::unexpected(row.error());
      // A false step means no more rows; a step error has already returned above.
      if (!*row) break;
      accounts.push_back(stmt->int64(0));
    }
  }
  // A split rule needs two different accounts: with at least two, i and i + 1 taken modulo the
  // count never land on the same account.
  if (accounts.size() < 2) return fail("the book needs two postable expense accounts");
  std::vector<GeneratedRule> rules;
  rules.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // Accounts are dealt round-robin in code order, so rule i uses accounts[i % size].
    GeneratedRule rule{ruleMemo(i), accounts[i % accounts.size()], 0};
    // Indexes ending in 9 (9, 19, ...) become split rules, which gives one rule in ten.
    if (i % 10 == 9) rule.splitAccountId = accounts[(i + 1) % accounts.size()];
    rules.push_back(std::move(rule));
  }
  return rules;
}

Status writeRules(db::Database& db, const std::vector<GeneratedRule>& rules) {
  auto conn = db.acquire();
  if (!conn) return std::unexpected(conn.error());
  auto tx = db::Transaction::begin(**conn);
  if (!tx) return std::unexpected(tx.error());
  for (const auto& rule : rules) {
    // The normalized memo is both the stored key and the input to the vendor key.
    const std::string key = store::NormalizeMemo(rule.memo);
    auto stmt = (*conn)->prepare(kInsertRule);
    if (!stmt) return std::unexpected(stmt.error());
    if (rule.splitAccountId != 0) {
      // The first account gets 6000 and the split account 4000.
      const model::RuleSplitItem items[] = {{rule.accountId, "", 6000},
                                            {rule.splitAccountId, "", 4000}};
      // A split rule stores null for account_id and names its accounts only in the encoded splits;
      // the single-account branch below stores the account and null splits.
      stmt->bindAll(key, model::kRuleSplit, nullptr, model::encodeSplits(items),
                    store::VendorKey(key));
    } else {
      stmt->bindAll(key, model::kRuleSingle, rule.accountId, nullptr, store::VendorKey(key));
    }
    // The first failed insert returns its error, and the commit is never reached.
    if (auto ran = stmt->run(); !ran) return ran;
  }
  return tx->commit();
}

std::string generateStatement(const std::vector<GeneratedRule>& rules, size_t rows) {
  std::string csv = "Details,Posting Date,Description,Amount,Type,Balance,Check or Slip #\n";
  for (size_t i = 0; i < rows; ++i) {
    std::string memo;
    // Row kinds by i % 10: 0 to 4 reuse a rule's memo as is, 5 and 6 add a store number, and 7 to
    // 9 are unknown merchants. With no rules, every row is an unknown merchant.
    const size_t kind = i % 10;
    if (kind < 5 && !rules.empty()) {
      // Multiplying i by a fixed factor scatters the picks over the rules; with 100 rules, row 1
      // takes rule 19.
      memo = rules[(i * 7919) % rules.size()].memo;
    } else if (kind < 7 && !rules.empty()) {
      // i % 9973 stays below 10000, so {:04} always prints exactly four digits.
      memo = fmt::format("{} #{:04}", rules[(i * 104729) % rules.size()].memo, i % 9973);
    } else {
      memo = fmt::format("UNKNOWN MERCHANT {} {}", kSecondWords[i % kSecondWords.size()], i);
    }
    // One row in eight is money in; none is 0.
    const int64_t cents = static_cast<int64_t>((i * 7727) % 250000) + 1;
    // cents runs from 1 to 250000, so no amount is 0. Rows 0, 8, 16 and so on are credits. Row 1
    // has 7728 cents and prints -77.28 as a DEBIT.
    const int64_t amount = i % 8 == 0 ? cents : -cents;
    // The amount is written from the positive cents with a separate sign, so the two decimals are
    // always zero-padded; the Balance and check columns stay empty.
    csv += fmt::format("{},{},{},{}{}.{:02},ACH_{},,\n", amount > 0 ? "CREDIT" : "DEBIT",
                       dateOf(i % 366), memo, amount < 0 ? "-" : "", cents / 100, cents % 100,
                       amount > 0 ? "CREDIT" : "DEBIT");
  }
  return csv;
}

}  // namespace tallyfox::bench
