// POST /api/imports/commit through the router on a temporary book.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>

#include "handler/import_handler.h"
#include "store/import_store.h"
#include "store/rule_store.h"
#include "testutil/db.h"
#include "testutil/served_book.h"

namespace tallyfox::handler {
namespace {

using nlohmann::json;
using testutil::ServedBook;

// One journal line as the tests compare it; the defaulted equality lets whole entries be compared
// with EXPECT_EQ.
struct Line {
  int64_t account = 0;
  int64_t debit = 0;
  int64_t credit = 0;
  std::string memo;

  bool operator==(const Line&) const = default;
};

// Lets gtest print a Line readably when an expectation on entries fails.
void PrintTo(const Line& line, std::ostream* out) {
  *out << "{" << line.account << ", " << line.debit << ", " << line.credit << ", \"" << line.memo
       << "\"}";
}

using Entries = std::vector<std::vector<Line>>;

// The lines of every imported entry, entry by entry, each in line order.
Entries importedEntries(db::Database& db) {
  Entries entries;
  auto conn = db.acquire();
  EXPECT_TRUE(conn.has_value());
  if (!conn) return entries;
  // Only entries whose source is 'import' are read, so the opening or manual entries never appear,
  // and ordering by entry then line id keeps each entry's lines together in the order they were
  // written.
  auto stmt = (*conn)->prepare(
      "SELECT jl.entry_id, jl.account_id, jl.debit, jl.credit, jl.memo FROM journal_lines jl "
      "JOIN journal_entries je ON je.id = jl.entry_id WHERE je.source = 'import' "
      "ORDER BY jl.entry_id, jl.id");
  EXPECT_TRUE(stmt.has_value());
  if (!stmt) return entries;
  int64_t entry = 0;
  // A failed step ends the loop the same way as running out of rows.
  while (stmt->step().value_or(false)) {
    // A new inner vector starts whenever the entry id changes; the ORDER BY guarantees one entry's
    // lines arrive consecutively.
    if (entries.empty() || stmt->int64(0) != entry) entries.emplace_back();
    entry = stmt->int64(0);
    entries.back().push_back({stmt->int64(1), stmt->int64(2), stmt->int64(3), stmt->text(4)});
  }
  return entries;
}

// Each test gets a fresh served book and looks up the seeded accounts by their codes, so no
// account id is hard-coded.
class CommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    checking_ = book_.accountId("1010");
    stripe_ = book_.accountId("1030");
    sales_ = book_.accountId("4000");
    cardFees_ = book_.accountId("6040");
    office_ = book_.accountId("6500");
    meals_ = book_.accountId("6450");
    utilities_ = book_.accountId("6900");
    uncategorized_ = book_.accountId("9000");
  }

  // A row of the checking account as the client sends it, with `extra` members merged in.
  json row(const std::string& date, const std::string& description, int64_t amount,
           const json& extra = json::object()) const {
    // The hash is built from the checking account and the row's own date, description and amount,
    // matching what a client sends back from a preview; a null contra and skip false are defaults
    // that `extra` can replace.
    json out = {{"date", date},
                {"description", description},
                {"amount", amount},
                {"hash", store::computeHash(checking_, date, description, amount)},
                {"contra_account_id", nullptr},
                {"skip", false}};
    out.update(extra);
    return out;
  }
  // A payout row: net = gross - fee unless given otherwise.
  json payout(const std::string& date, const std::string& description, int64_t gross, int64_t fee,
              const json& extra = json::object()) const {
    // The amount is the net, so gross 10000 and fee 320 give amount 9680; an `extra` amount
    // overwrites it to build a row whose net does not match.
    json out = row(date, description, gross - fee, {{"gross", gross}, {"fee", fee}});
    out.update(extra);
    return out;
  }

  // The defaults describe a checking statement; `extra` members replace them, which is how a
  // payout commit switches format and account.
  ServedBook::Reply commit(const json& rows, const json& extra = json::object()) const {
    json body = {{"format", "chase_checking"},
                 {"account_id", checking_},
                 {"filename", "statement.csv"},
                 {"rows", rows}};
    body.update(extra);
    return book_.call("POST", "/api/imports/commit", body.dump());
  }
  ServedBook::Reply commitPayout(const json& rows, const json& extra = json::object()) const {
    // The payout format and account travel as overrides, and a fee_account_id passed in `extra`
    // rides along in the same merge.
    json body = {{"format", "stripe_payout"}, {"account_id", stripe_}};
    body.update(extra);
    return commit(rows, body);
  }

  int64_t count(const std::string& table) const {
    return std::stoll(book_.text("SELECT COUNT(*) FROM " + table));
  }
  // The memo is spliced into the SQL, so the memos used with it contain no quote; an absent rule
  // reads back as an empty string.
  std::string hits(const std::string& memo) const {
    return book_.text("SELECT hit_count FROM categorize_rules WHERE normalized_memo = '" + memo +
                      "'");
  }
  // A rule written as the rule endpoints may have left it; `account` "NULL" for a split rule.
  void addRule(const std::string& memo, const std::string& type, const std::string& account,
               const std::string& splits = "NULL") const {
    // Foreign keys are switched off around the insert so a rule can name account 999999, which
    // does not exist, and are switched back on in the same statement batch.
    book_.exec(
        "PRAGMA foreign_keys=OFF;"
        "INSERT INTO categorize_rules (normalized_memo, rule_type, account_id, splits) VALUES ('" +
        memo + "', '" + type + "', " + account + ", " + splits + ");" + "PRAGMA foreign_keys=ON");
  }

  ServedBook book_;
  int64_t checking_ = 0, stripe_ = 0, sales_ = 0, cardFees_ = 0, office_ = 0, meals_ = 0,
          utilities_ = 0, uncategorized_ = 0;
};

TEST_F(CommitTest, PostsRowsBetweenTheAccountAndTheirCategory) {
  auto reply = commit({row("2024-01-05", "Client payment", 2500, {{"contra_account_id", sales_}}),
                       row("2024-01-06", "Office chairs", -2500, {{"contra_account_id", office_}}),
                       row("2024-01-07", "Mystery", -700)},
                      {{"filename", "jan.csv"}});
  // 201 is the created status for a stored import.
  ASSERT_EQ(reply.status, 201) << reply.raw;
  // The reply echoes the request's filename and counts three rows, none placed by a rule or paired
  // as a transfer; imported_at is read back from the table, so the clock need not be pinned.
  EXPECT_EQ(reply.raw, R"({"id":1,"filename":"jan.csv","account_id":)" + std::to_string(checking_) +
                           R"(,"format":"chase_checking","row_count":3,"imported_at":")" +
                           book_.text("SELECT imported_at FROM imports") +
                           R"(","auto_categorized":0,"transfers_paired":0})"
                           "\n");
  EXPECT_EQ(book_.text("SELECT filename || ',' || account_id || ',' || format || ',' || row_count "
                       "FROM imports"),
            "jan.csv," + std::to_string(checking_) + ",chase_checking,3");

  // A positive amount debits checking and credits the chosen account, a negative one the reverse,
  // and the row without a category lands on account 9000.
  const Entries expected = {
      {{checking_, 2500, 0, "Client payment"}, {sales_, 0, 2500, "Client payment"}},
      {{checking_, 0, 2500, "Office chairs"}, {office_, 2500, 0, "Office chairs"}},
      {{checking_, 0, 700, "Mystery"}, {uncategorized_, 700, 0, "Mystery"}},
  };
  EXPECT_EQ(importedEntries(*book_.db()), expected);
  EXPECT_EQ(
      testutil::queryColumn(*book_.db(),
                            "SELECT date || ',' || memo || ',' || source FROM "
                            "journal_entries ORDER BY id"),
      (std::vector<std::string>{"2024-01-05,Client payment,import",
                                "2024-01-06,Office chairs,import", "2024-01-07,Mystery,import"}));
  // Both lines of each of the three entries start uncleared: 3 × 2 = 6.
  EXPECT_EQ(book_.text("SELECT COUNT(*) FROM journal_lines WHERE recon_status = 'uncleared'"), "6");
  // Each hash names its row's first line, the one on the imported account.
  EXPECT_EQ(
      testutil::queryColumn(*book_.db(),
                            "SELECT h.line_hash FROM import_hashes h JOIN journal_lines jl "
                            "ON jl.id = h.journal_line_id WHERE h.import_id = 1 AND "
                            "jl.id = (SELECT MIN(id) FROM journal_lines "
                            "WHERE entry_id = jl.entry_id) ORDER BY h.id"),
      (std::vector<std::string>{store::computeHash(checking_, "2024-01-05", "Client payment", 2500),
                                store::computeHash(checking_, "2024-01-06", "Office chairs", -2500),
                                store::computeHash(checking_, "2024-01-07", "Mystery", -700)}));
}

TEST_F(CommitTest, PostsPayoutRowsWithGrossAndFees) {
  auto reply = commitPayout(
      {payout("2024-01-05", "Charge", 10000, 320, {{"contra_account_id", sales_}}),
       payout("2024-01-06", "Dispute", -5000, 1500, {{"contra_account_id", sales_}}),
       payout("2024-01-07", "Charge without fee", 5000, 0, {{"contra_account_id", sales_}}),
       payout("2024-01-08", "Payout", -9000, 0)},
      {{"fee_account_id", cardFees_}});
  ASSERT_EQ(reply.status, 201) << reply.raw;
  // The charge's net 9680 is debited to the payout account, its gross 10000 credited to sales and
  // its fee 320 debited to card fees, so 9680 + 320 = 10000 balances; the dispute's gross -5000
  // and fee 1500 give net -6500, and a zero fee writes no fee line.
  const Entries expected = {
      {{stripe_, 9680, 0, "Charge"},
       {sales_, 0, 10000, "Charge"},
       {cardFees_, 320, 0, "Stripe processing fee"}},
      // Dispute fees go to the uncategorized account whatever the fee account.
      {{stripe_, 0, 6500, "Dispute"},
       {sales_, 5000, 0, "Dispute"},
       {uncategorized_, 1500, 0, "Stripe dispute fee"}},
      {{stripe_, 5000, 0, "Charge without fee"}, {sales_, 0, 5000, "Charge without fee"}},
      {{stripe_, 0, 9000, "Payout"}, {uncategorized_, 9000, 0, "Payout"}},
  };
  EXPECT_EQ(importedEntries(*book_.db()), expected);

  // Without a fee account, processing fees wait on the uncategorized account.
  for (const json& feeAccount : {json(nullptr), json(0)}) {
    // Null and 0 both count as no fee account.
    SCOPED_TRACE(feeAccount.dump());
    auto again = commitPayout(
        json::array({payout("2024-02-05", "Charge", 10000, 320, {{"contra_account_id", sales_}})}),
        {{"fee_account_id", feeAccount}});
    ASSERT_EQ(again.status, 201) << again.raw;
    // The fee line is the last line of the newest entry, so only that line is checked.
    EXPECT_EQ(importedEntries(*book_.db()).back().back(),
              (Line{uncategorized_, 320, 0, "Stripe processing fee"}));
  }
}

TEST_F(CommitTest, SplitRulesShareTheAmountAndCountTheirHits) {
  store::RuleStore rules(book_.db());
  // The rule is learned from a 10000 split into shares of 6000 and 4000.
  ASSERT_TRUE(
      rules.UpsertFromSplit("Rent 0001", {{{office_, 6000, ""}, {utilities_, 4000, ""}}}, 10000)
          .has_value());
  auto reply = commit({row("2024-01-05", "Rent 0001", -10001), row("2024-01-06", "Rent 0001", 1)});
  ASSERT_EQ(reply.status, 201) << reply.raw;
  EXPECT_EQ(reply.body["auto_categorized"], 2);
  // For 10001, utilities gets 4000 and office 6001, so the lines still total 10001; for one cent,
  // office takes the whole cent.
  const Entries expected = {
      {{checking_, 0, 10001, "Rent 0001"},
       {office_, 6001, 0, "Rent 0001"},
       {utilities_, 4000, 0, "Rent 0001"}},
      // The second item's share of one cent is 0, so it gets no line.
      {{checking_, 1, 0, "Rent 0001"}, {office_, 0, 1, "Rent 0001"}},
  };
  EXPECT_EQ(importedEntries(*book_.db()), expected);
  EXPECT_EQ(hits("Rent 0001"), "2");
  // A match also sets last_matched_at, so it is no longer empty.
  EXPECT_NE(book_.text("SELECT last_matched_at FROM categorize_rules"), "");

  // A payout row split by a rule posts its net only; gross and fee are not written.
  auto paid = commitPayout(json::array({payout("2024-01-07", "Rent 0001", -9000, 1001)}));
  ASSERT_EQ(paid.status, 201) << paid.raw;
  // Gross -9000 and fee 1001 give net -10001, split exactly like the checking row and credited to
  // the payout account with no fee line.
  EXPECT_EQ(importedEntries(*book_.db()).back(),
            (std::vector<Line>{{stripe_, 0, 10001, "Rent 0001"},
                               {office_, 6001, 0, "Rent 0001"},
                               {utilities_, 4000, 0, "Rent 0001"}}));
  // Each row a rule places adds one hit: two from the checking rows, one from the payout row.
  EXPECT_EQ(hits("Rent 0001"), "3");
}

TEST_F(CommitTest, RulesPlaceOnlyRowsWithoutAChosenCategory) {
  store::RuleStore rules(book_.db());
  ASSERT_TRUE(rules.UpsertFromCategorize("Comcast", utilities_).has_value());
  ASSERT_TRUE(rules.UpsertFromCategorize("SQ *BLUE BOTTLE COFFEE 03/14", meals_).has_value());
  // Only a row with no chosen category lets a rule apply, and 0 counts as no choice; a chosen
  // account, no_auto_rule or skip keeps the rule away.
  auto reply = commit({
      row("2024-01-01", "Comcast", -100),
      row("2024-01-02", "Comcast", -200, {{"contra_account_id", 0}}),
      row("2024-01-03", "Comcast", -300, {{"contra_account_id", office_}}),
      row("2024-01-04", "Comcast", -400, {{"no_auto_rule", true}}),
      // Borrows the rule of its vendor key; the hit goes to that rule.
      row("2024-01-05", "BLUE BOTTLE COFFEE 1234", -500),
      row("2024-01-06", "Comcast", -600, {{"skip", true}}),
  });
  ASSERT_EQ(reply.status, 201) << reply.raw;
  // Six rows are sent and one skipped, so five post, three of them placed by rules: the first two
  // Comcast rows and the coffee row.
  EXPECT_EQ(reply.body["row_count"], 5);
  EXPECT_EQ(reply.body["auto_categorized"], 3);
  std::vector<int64_t> contras;
  // at(1) is each entry's second line, the category side of the entry.
  for (const auto& entry : importedEntries(*book_.db())) contras.push_back(entry.at(1).account);
  EXPECT_EQ(contras,
            (std::vector<int64_t>{utilities_, utilities_, office_, uncategorized_, meals_}));
  // Comcast counts only the two rows it placed, not the office, no_auto_rule or skipped rows.
  EXPECT_EQ(hits("Comcast"), "2");
  // The rule learned from "SQ *BLUE BOTTLE COFFEE 03/14" is stored without its trailing date, and
  // that key is the one hits() looks up.
  EXPECT_EQ(hits("SQ *BLUE BOTTLE COFFEE"), "1");
}

TEST_F(CommitTest, RulesThatCannotPostLeaveRowsOnTheUncategorizedAccount) {
  // An inactive account is one case of a rule that cannot post; the ids are read as text because
  // they are spliced into the rule SQL.
  book_.exec("UPDATE accounts SET active = 0 WHERE code = '6300'");
  const std::string inactive = book_.text("SELECT id FROM accounts WHERE code = '6300'");
  const std::string placeholder = book_.text("SELECT id FROM accounts WHERE code = '6550'");
  const std::string office = std::to_string(office_);
  // Builds a two-item split, quoted as an SQL string, whose second item is always the office
  // account; shares are in hundredths of a percent, so 5000 is half and 10000 the whole.
  auto splits = [&](const std::string& first, int64_t firstPercent, int64_t secondPercent) {
    return "'[{\"account_id\":" + first + ",\"percent\":" + std::to_string(firstPercent) +
           "},{\"account_id\":" + office + ",\"percent\":" + std::to_string(secondPercent) + "}]'";
  };
  struct Case {
    const char* memo;
    std::string type, account, splits;
  };
  // Each rule fails one way: an inactive account, the 6550 account, an id that does not exist, a
  // negative share (11000 and -1000 still sum to 10000) or shares summing to 10001.
  const Case kCases[] = {
      {"single inactive", "single", inactive, "NULL"},
      {"single placeholder", "single", placeholder, "NULL"},
      {"single gone", "single", "999999", "NULL"},
      {"split inactive", "split", "NULL", splits(inactive, 5000, 5000)},
      {"split placeholder", "split", "NULL", splits(placeholder, 5000, 5000)},
      {"split gone", "split", "NULL", splits("999999", 5000, 5000)},
      {"split negative", "split", "NULL", splits(office, 11000, -1000)},
      {"split over the whole", "split", "NULL", splits(office, 6000, 4001)},
  };
  json rows = json::array();
  // Each case's memo is its own rule key, so every row meets only its case's rule.
  for (const auto& c : kCases) {
    addRule(c.memo, c.type, c.account, c.splits);
    rows.push_back(row("2024-01-05", c.memo, -1234));
  }
  auto reply = commit(rows);
  ASSERT_EQ(reply.status, 201) << reply.raw;
  // None of the broken rules places its row, so none counts as auto-categorized.
  EXPECT_EQ(reply.body["auto_categorized"], 0);
  const Entries entries = importedEntries(*book_.db());
  ASSERT_EQ(entries.size(), std::size(kCases));
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string memo = kCases[i].memo;
    SCOPED_TRACE(memo);
    // Each row falls back to the uncategorized account for the full 1234.
    EXPECT_EQ(entries[i],
              (std::vector<Line>{{checking_, 0, 1234, memo}, {uncategorized_, 1234, 0, memo}}));
    // A rule that could not post gets no hit.
    EXPECT_EQ(hits(memo), "0");
  }
}

TEST_F(CommitTest, RefusedRowsLeaveTheBookUnchanged) {
  store::RuleStore rules(book_.db());
  ASSERT_TRUE(rules.UpsertFromCategorize("Comcast", utilities_).has_value());
  // The lowest int64 lies far below the allowed range of amounts.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const json kComcast = row("2024-01-05", "Comcast", -100);
  // The first row posts on its own, and the Comcast rule places it, so each case can fail only on
  // its second row.
  const json kCharge = payout("2024-01-05", "Comcast", 10000, 320);
  struct Case {
    const char* name;
    bool payoutFile;
    json second;  // follows a row that a rule places, to show its hit is not counted
    std::string error;
  };
  // Row errors name the row from 1 and range errors index the rows from 0, so the same second row
  // is both "row 2" and "rows[1]"; 100'000'000'000'001 cents is one cent over 1000000000000.00.
  const Case kCases[] = {
      {"amount 0", false, row("2024-01-06", "Nothing", 0),
       R"(row 2 (2024-01-06 "Nothing"): amount is zero)"},
      {"another currency", false, row("2024-01-06", "Franc", -5, {{"currency", "chf"}}),
       "amounts are in CHF; this book is kept in US dollars"},
      {"amount out of range", false, row("2024-01-06", "Huge", kMin),
       "rows[1].amount is out of range (at most 1000000000000.00)"},
      {"amount beyond a trillion dollars", false, row("2024-01-06", "Huge", 100'000'000'000'001),
       "rows[1].amount is out of range (at most 1000000000000.00)"},
      {"payout fee beyond a trillion dollars", true,
       payout("2024-01-06", "Huge", 10000, -100'000'000'000'001, {{"amount", 10000}}),
       "rows[1].fee is out of range (at most 1000000000000.00)"},
      {"contra account that does not exist", false,
       row("2024-01-06", "Lost", -5, {{"contra_account_id", 999999}}), "account 999999 not found"},
      {"payout net 0", true, payout("2024-01-06", "Even", 300, 300),
       "could not save: journal_lines.debit is invalid"},
      {"payout gross 0", true, payout("2024-01-06", "Fee only", 0, 15),
       R"(row 2 (2024-01-06 "Fee only"): gross is zero)"},
      {"payout negative fee", true, payout("2024-01-06", "Charge", 10000, -320),
       R"(row 2 (2024-01-06 "Charge"): payout fee -320 is negative)"},
      {"payout net not gross minus fee", true,
       payout("2024-01-06", "Charge", 10000, 320, {{"amount", 9000}}),
       R"(row 2 (2024-01-06 "Charge"): payout net 9000 is not gross 10000 minus fee 320)"},
      {"payout signs differ", true, payout("2024-01-06", "Refund", 200, 0, {{"amount", -200}}),
       R"(row 2 (2024-01-06 "Refund"): payout net -200 and gross 200 have different signs)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto reply = c.payoutFile ? commitPayout({kCharge, c.second}) : commit({kComcast, c.second});
    EXPECT_EQ(reply.status, 400) << reply.raw;
    EXPECT_EQ(reply.body, (json{{"error", c.error}}));
    // Nothing of the refused commit stays, not even the valid first row, its import record or its
    // hash.
    for (const char* table : {"imports", "journal_entries", "journal_lines", "import_hashes"})
      EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(hits("Comcast"), "0");
  }

  // An unknown format is refused by the imports.format check when saving, still leaving no import
  // behind.
  auto format = commit(json::array({kComcast}), {{"format", "qif"}});
  EXPECT_EQ(format.status, 400);
  EXPECT_EQ(format.body, (json{{"error", "could not save: imports.format is invalid"}}));
  EXPECT_EQ(count("imports"), 0);
  auto account = commit(json::array({kComcast}), {{"account_id", 888888}});
  EXPECT_EQ(account.status, 400);
  EXPECT_EQ(account.body, (json{{"error", "account 888888 not found"}}));
  EXPECT_EQ(count("imports"), 0);
}

// Zero rows the client left out, and other currencies the user accepted, post as usual.
TEST_F(CommitTest, SkippedZeroRowsAndAcceptedCurrenciesPost) {
  // A zero amount is refused only when its row is sent; skip lets it through uncounted.
  json zero = row("2024-01-06", "Nothing", 0);
  zero["skip"] = true;
  const json franc = row("2024-01-07", "Franc", -5, {{"currency", "CHF"}});
  const json dollar = row("2024-01-08", "Dollar", -6, {{"currency", "USD"}});
  // The refusal names CHF alone, the USD row raising none; lower-case "chf" in the earlier test
  // got the same upper-case message.
  auto refused = commit({zero, dollar, franc});
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, (json{{"error", "amounts are in CHF; this book is kept in US dollars"}}));
  EXPECT_EQ(count("imports"), 0);

  // allow_currency accepts the franc; the skipped zero row is not counted, so two rows post.
  auto accepted = commit({zero, dollar, franc}, {{"allow_currency", true}});
  ASSERT_EQ(accepted.status, 201) << accepted.raw;
  EXPECT_EQ(accepted.body["row_count"], 2);
  EXPECT_EQ(count("journal_entries"), 2);
}

TEST_F(CommitTest, NeedsTheUncategorizedAccount) {
  book_.exec("DELETE FROM accounts WHERE code = '9000'");
  auto reply = commit(
      json::array({row("2024-01-05", "Client payment", 2500, {{"contra_account_id", sales_}})}));
  // Account 9000 is needed even when every row has a chosen category.
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.body,
            (json{{"error", "uncategorized account 9000 not found: sql: no rows in result set"}}));
  EXPECT_EQ(count("imports"), 0);
}

TEST_F(CommitTest, RefusesBodiesItCannotRead) {
  // Non-JSON text, a non-object body, strings where numbers or booleans belong and fractional
  // numbers all get the same error; 1e3 parses as a floating number, so it fails like 12.5.
  const std::string kCases[] = {
      "not json",
      "[]",
      R"({"account_id": "1"})",
      R"({"account_id": 1.5})",
      R"({"fee_account_id": "2"})",
      R"({"rows": {}})",
      R"({"rows": [1]})",
      R"({"rows": [{"amount": "12"}]})",
      R"({"rows": [{"amount": 12.5}]})",
      R"({"rows": [{"contra_account_id": "3"}]})",
      R"({"rows": [{"skip": "yes"}]})",
      R"({"rows": [{"no_auto_rule": 1}]})",
      R"({"rows": [{"gross": 1e3}]})",
  };
  for (const auto& body : kCases) {
    SCOPED_TRACE(body);
    auto reply = book_.call("POST", "/api/imports/commit", body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body, (json{{"error", "invalid JSON"}}));
  }
  EXPECT_EQ(count("imports"), 0);
}

TEST_F(CommitTest, RecordsEachHashOnceSoLaterPreviewsFlagTheRows) {
  // The two Coffee rows are identical and share one hash; the Tea row is skipped at commit.
  const std::string csv =
      "Details,Posting Date,Description,Amount,Type\n"
      "DEBIT,01/05/2024,Coffee,-4.50,x\n"
      "DEBIT,01/05/2024,Coffee,-4.50,x\n"
      "DEBIT,01/06/2024,Tea,-3.00,x\n";
  auto preview = [&] {
    return book_.serve(testutil::makeFormRequest(
        "/api/imports/preview",
        {testutil::formField("format", "chase_checking"),
         testutil::formField("account_id", std::to_string(checking_)), testutil::formFile(csv)}));
  };
  auto first = preview();
  ASSERT_EQ(first.status, 200) << first.raw;
  json rows = json::array();
  for (const auto& shown : first.body["rows"])
    rows.push_back(row(shown["date"].get<std::string>(), shown["description"].get<std::string>(),
                       shown["amount"].get<int64_t>()));
  rows[2]["skip"] = true;
  auto stored = commit(rows);
  ASSERT_EQ(stored.status, 201) << stored.raw;
  EXPECT_EQ(stored.body["row_count"], 2);
  // Both equal rows are written; the hash names the first one's line.
  EXPECT_EQ(count("journal_entries"), 2);
  // The record names the first Coffee entry's line on the imported account, which is the lowest
  // line id.
  const std::string firstLine = book_.text("SELECT MIN(id) FROM journal_lines");
  EXPECT_EQ(
      testutil::queryColumn(*book_.db(),
                            "SELECT import_id || ',' || line_hash || ',' || journal_line_id "
                            "FROM import_hashes"),
      (std::vector<std::string>{"1," + rows[0]["hash"].get<std::string>() + "," + firstLine}));

  auto second = preview();
  ASSERT_EQ(second.status, 200);
  std::vector<bool> duplicates;
  for (const auto& shown : second.body["rows"]) duplicates.push_back(shown["duplicate"]);
  // Both Coffee rows match the stored hash; Tea was skipped, so its hash was never recorded.
  EXPECT_EQ(duplicates, (std::vector<bool>{true, true, false}));

  // A recorded row is written again when sent; its record keeps naming the earlier line.
  auto again = commit(json::array({rows[0]}));
  ASSERT_EQ(again.status, 201) << again.raw;
  // The resent row posts a third entry, but its hash gains no second record.
  EXPECT_EQ(count("journal_entries"), 3);
  EXPECT_EQ(book_.text("SELECT import_id || ',' || journal_line_id FROM import_hashes"),
            "1," + firstLine);

  // Deleting the entry whose line the record names keeps the row a duplicate.
  auto removed = book_.call(
      "DELETE", "/api/journal-entries/" + book_.text("SELECT MIN(id) FROM journal_entries"));
  ASSERT_EQ(removed.status, 200) << removed.raw;
  auto third = preview();
  std::vector<bool> afterDelete;
  for (const auto& shown : third.body["rows"]) afterDelete.push_back(shown["duplicate"]);
  EXPECT_EQ(afterDelete, (std::vector<bool>{true, true, false}));

  // An empty commit still makes an import record, the third, but posts and records nothing.
  auto empty = commit(json::array());
  ASSERT_EQ(empty.status, 201) << empty.raw;
  EXPECT_EQ(empty.body["row_count"], 0);
  EXPECT_EQ(empty.body["auto_categorized"], 0);
  EXPECT_EQ(count("imports"), 3);
  EXPECT_EQ(count("import_hashes"), 1);
}

// A category chosen in the preview and marked `learn` teaches its memo a rule once the import is
// in, the last choice winning, so the next statement arrives categorized; other rows teach
// nothing.
TEST_F(CommitTest, RowsMarkedLearnTeachTheirCategoryAfterTheCommit) {
  auto learn = [](int64_t contra) { return json{{"contra_account_id", contra}, {"learn", true}}; };
  // Staples is learned twice, meals then office, and office wins; Corner Deli lacks learn, Mystery
  // lacks a category, Parking lot chose uncategorized and Skipped store is skipped, so none of
  // them teach.
  auto reply = commit({
      row("2024-01-05", "Staples store", -2500, learn(meals_)),
      row("2024-01-06", "Staples store", -900, learn(office_)),
      row("2024-01-07", "Corner Deli", -1200, {{"contra_account_id", meals_}}),
      row("2024-01-08", "Mystery shop", -700, {{"learn", true}}),
      row("2024-01-09", "Parking lot", -300, learn(uncategorized_)),
      row("2024-01-10", "Skipped store", -300,
          {{"contra_account_id", office_}, {"learn", true}, {"skip", true}}),
  });
  ASSERT_EQ(reply.status, 201) << reply.raw;
  // Learning happens after the rows post, so it places nothing in this commit.
  EXPECT_EQ(reply.body["auto_categorized"], 0);
  EXPECT_EQ(testutil::queryColumn(*book_.db(),
                                  "SELECT rule_type || ',' || account_id FROM categorize_rules"),
            (std::vector<std::string>{"single," + std::to_string(office_)}));

  // This CSV has three columns, without Details or Type, and the chase_checking preview still
  // reads it.
  const std::string csv =
      "Posting Date,Description,Amount\n"
      "02/05/2024,Staples store,-4.00\n"
      "02/06/2024,Corner Deli,-5.00\n";
  auto preview = book_.serve(testutil::makeFormRequest(
      "/api/imports/preview",
      {testutil::formField("format", "chase_checking"),
       testutil::formField("account_id", std::to_string(checking_)), testutil::formFile(csv)}));
  ASSERT_EQ(preview.status, 200) << preview.raw;
  // The preview suggests the learned account for Staples and none for Corner Deli.
  EXPECT_EQ(preview.body["rows"][0]["auto_account_id"], office_);
  EXPECT_FALSE(preview.body["rows"][1].contains("auto_account_id"));

  auto next = commit(json::array({row("2024-02-05", "Staples store", -400)}));
  ASSERT_EQ(next.status, 201) << next.raw;
  EXPECT_EQ(next.body["auto_categorized"], 1);
  EXPECT_EQ(importedEntries(*book_.db()).back().at(1).account, office_);
}

namespace fs = std::filesystem;

// Reads in binary mode so bytes and line endings reach the preview unchanged.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Whether a previewed row's lines can balance: it has an amount, and a payout row's net is
// its gross minus a fee that is not negative, with net and gross of one sign. Rows in other
// currencies are accepted as the user would after the preview's warning.
bool balances(const json& row, bool payoutFile) {
  // A payout row with amount 9680, gross 10000 and fee 320 balances; amount -200 with gross 200
  // does not, the signs differing; an absent gross reads as 0 and fails.
  const int64_t net = row["amount"], gross = row.value("gross", 0), fee = row.value("fee", 0);
  if (!payoutFile) return net != 0;
  return net != 0 && gross != 0 && fee >= 0 && (net > 0) == (gross > 0) && net == gross - fee;
}

// Every statement file kept in tests/fixtures that its folder's format reads, previewed
// and committed as the client sends it, rows without a category.
TEST(CommitFixtures, EveryReadableStatementPostsBalancedEntries) {
  ServedBook book;
  const std::string account = std::to_string(book.accountId("1010"));
  auto preview = [&](const std::string& format, const std::string& content) {
    return book.serve(testutil::makeFormRequest(
        "/api/imports/preview",
        {testutil::formField("format", format), testutil::formField("account_id", account),
         testutil::formFile(content)}));
  };
  auto commit = [&](const std::string& format, const json& rows) {
    json body = {{"format", format},
                 {"account_id", std::stoll(account)},
                 {"filename", "fixture.csv"},
                 {"rows", rows},
                 {"allow_currency", true}};
    return book.call("POST", "/api/imports/commit", body.dump());
  };
  std::set<std::string> formatsRead;
  int64_t posted = 0;
  // Each subfolder of statements is named after the format that reads it.
  for (const auto& folder :
       fs::directory_iterator(fs::path(TALLYFOX_FIXTURES_DIR) / "statements")) {
    if (!folder.is_directory()) continue;
    const std::string format = folder.path().filename().string();
    const bool payoutFile = format == "stripe_payout";
    for (const auto& file : fs::directory_iterator(folder.path())) {
      SCOPED_TRACE(file.path().filename().string());
      const std::string content = readFile(file.path());
      auto shown = preview(format, content);
      if (shown.status != 200) continue;  // refused by its parser, whose tests cover that
      formatsRead.insert(format);
      // Rows whose lines cannot balance are refused (tested above); the client's user would
      // leave them out.
      json rows = json::array();
      int64_t expected = 0;
      for (const auto& previewed : shown.body["rows"]) {
        json sent = previewed;
        // Rows are sent without a category, so rules or the uncategorized account decide each
        // one's account.
        sent["contra_account_id"] = nullptr;
        // Rows that would be refused are skipped, so every file commits; expected counts only the
        // rows sent unskipped.
        sent["skip"] = !balances(previewed, payoutFile);
        expected += sent["skip"] ? 0 : 1;
        rows.push_back(std::move(sent));
      }
      auto stored = commit(format, rows);
      ASSERT_EQ(stored.status, 201) << stored.raw;
      EXPECT_EQ(stored.body["row_count"], expected);
      posted += expected;

      auto again = preview(format, content);
      ASSERT_EQ(again.status, 200);
      // After the commit every posted row previews as a duplicate; skipped rows are not checked.
      for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i]["skip"].get<bool>()) {
          EXPECT_TRUE(again.body["rows"][i]["duplicate"]) << i;
        }
      }
    }
  }
  // Four formats must each read at least one file, so a folder whose files all fail to parse shows
  // up here.
  EXPECT_EQ(formatsRead.size(), 4u);
  EXPECT_EQ(std::stoll(book.text("SELECT COUNT(*) FROM journal_entries")), posted);
  // No entry may be unbalanced or have fewer than two lines.
  EXPECT_EQ(book.text("SELECT COUNT(*) FROM (SELECT entry_id FROM journal_lines GROUP BY entry_id "
                      "HAVING SUM(debit) != SUM(credit) OR COUNT(*) < 2)"),
            "0");
}

// Five months of a real card statement, purchases put on an expense and payments on checking:
// the purchases are expenses and the card owes what was bought less what was paid.
TEST(CommitFixtures, CardPurchasesAreOwedOnTheCard) {
  ServedBook book;
  const int64_t card = book.accountId("2100");
  const int64_t checking = book.accountId("1010");
  const int64_t utilities = book.accountId("6900");
  const std::string content = readFile(fs::path(TALLYFOX_FIXTURES_DIR) / "statements" /
                                       "chase_credit" / "spend-analyzer-chase-credit-5-months.csv");
  auto preview = [&] {
    return book.serve(testutil::makeFormRequest(
        "/api/imports/preview",
        {testutil::formField("format", "chase_credit"),
         testutil::formField("account_id", std::to_string(card)), testutil::formFile(content)}));
  };
  auto shown = preview();
  ASSERT_EQ(shown.status, 200) << shown.raw;
  json rows = json::array();
  int64_t purchases = 0, payments = 0;
  // Negative amounts are purchases and go to utilities; positive ones are payments, paired with
  // checking.
  for (json row : shown.body["rows"]) {
    const int64_t amount = row["amount"];
    (amount < 0 ? purchases : payments) += amount;
    row["contra_account_id"] = amount < 0 ? utilities : checking;
    row["skip"] = false;
    rows.push_back(std::move(row));
  }
  // Purchases and payments cancel exactly, 940705 cents each way.
  ASSERT_EQ(purchases, -940705);
  ASSERT_EQ(payments, 940705);
  json body = {
      {"format", "chase_credit"}, {"account_id", card}, {"filename", "card.csv"}, {"rows", rows}};
  ASSERT_EQ(book.call("POST", "/api/imports/commit", body.dump()).status, 201);

  // The file's dates fall in 2026, and every purchase shows as an expense in that year.
  auto pnl = book.call("GET", "/api/reports/pnl?from=2026-01-01&to=2026-12-31");
  ASSERT_EQ(pnl.status, 200) << pnl.raw;
  EXPECT_EQ(pnl.body["total_expenses"], 940705);
  // What is owed on the card rises with each purchase: its first row is one.
  const auto& first = rows[0];
  ASSERT_LT(first["amount"].get<int64_t>(), 0);
  // A purchase credits the card, raising what is owed, so the first line is a credit of the
  // purchase amount.
  EXPECT_EQ(book.text("SELECT credit FROM journal_lines WHERE account_id = " +
                      std::to_string(card) + " ORDER BY id LIMIT 1"),
            std::to_string(-first["amount"].get<int64_t>()));
  // Credits less debits on the card is 0 because payments equal purchases.
  EXPECT_EQ(book.text("SELECT SUM(credit) - SUM(debit) FROM journal_lines WHERE account_id = " +
                      std::to_string(card)),
            "0");

  // The file again is all duplicates: the hashes stored are those earlier imports made.
  auto again = preview();
  ASSERT_EQ(again.status, 200);
  // Each row is printed on failure so the row that missed its duplicate flag can be named.
  for (const auto& row : again.body["rows"]) EXPECT_TRUE(row["duplicate"]) << row.dump();
}

}  // namespace
}  // namespace tallyfox::handler
