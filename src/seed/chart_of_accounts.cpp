/*
 * Fills a book's accounts table, either from the fixed default chart or by copying the chart of
 * another database file, and only while the table has no rows. Both ways insert all accounts first
 * and link parents afterwards by code, because a parent's id in the target exists only once its
 * row does. fillEmptyChart checks the count and runs the fill in one transaction on one
 * connection. CopyAccountsFrom reads the source completely before that step.
 * EnsureUncategorizedAccount adds the fallback account to a book that may already have a chart.
 */
#include "seed/chart_of_accounts.h"

#include <fmt/format.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "db/sqlite.h"
#include "model/account.h"
#include "store/query.h"

namespace tallyfox::seed {
namespace {

using enum model::AccountType;

// One row of the built-in chart. Its parent is named by code, not id, and is resolved after all
// rows exist.
struct DefaultAccount {
  const char* code;
  const char* name;
  model::AccountType type;
  const char* parentCode;  // empty for a top-level account
  bool placeholder;
};

// Insertion order gives a new book the ids 1 to 77; 6951 and 6952 come before 6950.
constexpr DefaultAccount kDefaultChart[] = {
    {"1000", "Cash and Bank", kAsset, "", true},
    {"1010", "Checking", kAsset, "1000", false},
    {"1020", "Savings", kAsset, "1000", false},
    {"1030", "Stripe", kAsset, "1000", false},
    {"1100", "Accounts Receivable", kAsset, "", false},
    {"1200", "Undeposited Funds", kAsset, "", false},
    {"1300", "Inventory Asset", kAsset, "", false},
    {"1400", "Prepaid Expenses", kAsset, "", false},
    {"1500", "Fixed Assets", kAsset, "", true},
    {"1510", "Furniture & Equipment", kAsset, "1500", false},
    {"1520", "Vehicles", kAsset, "1500", false},
    {"1530", "Buildings", kAsset, "1500", false},
    {"1540", "Land", kAsset, "1500", false},
    {"1550", "Accumulated Depreciation", kAsset, "1500", false},
    {"2000", "Accounts Payable", kLiability, "", false},
    {"2100", "Credit Card", kLiability, "", false},
    {"2200", "Payroll Liabilities", kLiability, "", false},
    {"2300", "Sales Tax Payable", kLiability, "", false},
    {"2400", "Accrued Liabilities", kLiability, "", false},
    {"2500", "Unearned Revenue", kLiability, "", false},
    {"2600", "Line of Credit", kLiability, "", false},
    {"2700", "Notes Payable", kLiability, "", false},
    {"2800", "Mortgage Payable", kLiability, "", false},
    {"3000", "Opening Balance Equity", kEquity, "", false},
    {"3100", "Retained Earnings", kEquity, "", false},
    {"3200", "Owner's Equity", kEquity, "", false},
    {"3300", "Owner's Draw", kEquity, "", false},
    {"4000", "Sales/Revenue", kIncome, "", false},
    {"4100", "Service Revenue", kIncome, "", false},
    {"4200", "Discounts Given", kIncome, "", false},
    {"4300", "Returns & Allowances", kIncome, "", false},
    {"4400", "Shipping Income", kIncome, "", false},
    {"4500", "Affiliate Income", kIncome, "", false},
    {"5000", "Cost of Goods Sold", kCogs, "", false},
    {"5100", "Purchases", kCogs, "", false},
    {"5200", "Purchase Discounts", kCogs, "", false},
    {"5300", "Freight & Delivery", kCogs, "", false},
    {"5400", "Cost of Labor", kCogs, "", false},
    {"6000", "Advertising & Marketing", kExpense, "", false},
    {"6040", "Credit Card Fees", kExpense, "", false},
    {"6045", "Credit Card Dispute Fees", kExpense, "", false},
    {"6050", "Auto Expense", kExpense, "", false},
    {"6100", "Bank Charges & Fees", kExpense, "", false},
    {"6150", "Computer & Internet", kExpense, "", false},
    {"6155", "Software & Subscriptions", kExpense, "", false},
    {"6200", "Depreciation Expense", kExpense, "", false},
    {"6250", "Dues & Subscriptions", kExpense, "", false},
    {"6300", "Insurance", kExpense, "", false},
    {"6310", "General Liability Insurance", kExpense, "6300", false},
    {"6320", "Workers Comp Insurance", kExpense, "6300", false},
    {"6350", "Interest Expense", kExpense, "", false},
    {"6400", "Legal & Professional Fees", kExpense, "", false},
    {"6450", "Meals & Entertainment", kExpense, "", false},
    {"6500", "Office Supplies", kExpense, "", false},
    {"6550", "Payroll Expenses", kExpense, "", true},
    {"6560", "Wages & Salaries", kExpense, "6550", false},
    {"6570", "Payroll Taxes", kExpense, "6550", false},
    {"6580", "Employee Benefits", kExpense, "6550", false},
    {"6600", "Postage & Shipping", kExpense, "", false},
    {"6650", "Printing & Reproduction", kExpense, "", false},
    {"6700", "Rent or Lease", kExpense, "", false},
    {"6750", "Repairs & Maintenance", kExpense, "", false},
    {"6800", "Taxes & Licenses", kExpense, "", false},
    {"6810", "Business Licenses", kExpense, "", false},
    {"6825", "Training & Development", kExpense, "", false},
    {"6850", "Travel", kExpense, "", false},
    {"6900", "Utilities", kExpense, "", false},
    {"6951", "Website Hosting", kExpense, "", false},
    {"6952", "Software", kExpense, "", false},
    {"6950", "Miscellaneous Expense", kExpense, "", false},
    {"7000", "Interest Income", kOtherIncome, "", false},
    {"7100", "Other Income", kOtherIncome, "", false},
    {"7200", "Gain on Sale of Assets", kOtherIncome, "", false},
    {"8000", "Other Expense", kOtherExpense, "", false},
    {"8100", "Penalties & Fines", kOtherExpense, "", false},
    {"8200", "Loss on Sale of Assets", kOtherExpense, "", false},
    {model::kUncategorizedCode, "Uncategorized Expense", kExpense, "", false},
};

// The account every import falls back to, last in the chart.
constexpr const DefaultAccount& kUncategorizedAccount = kDefaultChart[std::size(kDefaultChart) - 1];
// kUncategorizedAccount takes the last entry by position; this stops the build if that entry is no
// longer the one built from model::kUncategorizedCode.
static_assert(kUncategorizedAccount.code == model::kUncategorizedCode);

constexpr const char* kCountAccounts = "SELECT COUNT(*) FROM accounts";
// active is left out, so a seeded account gets whatever the table defines for it.
constexpr const char* kInsertDefault =
    "INSERT INTO accounts (code, name, account_type, placeholder) VALUES (?, ?, ?, ?)";
// Copies active too, so accounts inactive in the source stay inactive.
constexpr const char* kInsertCopied =
    "INSERT INTO accounts (code, name, account_type, placeholder, active) VALUES (?, ?, ?, ?, ?)";
// Both rows are found by code in the target. If no row has the parent code, the subquery yields
// NULL and parent_id becomes NULL.
constexpr const char* kSetParent =
    "UPDATE accounts SET parent_id = (SELECT id FROM accounts WHERE code = ?) WHERE code = ?";
// ORDER BY id makes rows enter the target in the source's id order, so their relative id order
// carries over.
constexpr const char* kSelectSource =
    "SELECT code, name, account_type, parent_id, placeholder, active FROM accounts ORDER BY id";
constexpr const char* kSelectSourceIds = "SELECT id, code FROM accounts";
// With OR IGNORE, a row that would break a constraint of the table is dropped instead of failing
// the statement; placeholder is always 0.
constexpr const char* kEnsureAccount =
    "INSERT OR IGNORE INTO accounts (code, name, account_type, placeholder) VALUES (?, ?, ?, 0)";

// A row of the source book's chart.
struct CopiedAccount {
  std::string code;
  std::string name;
  std::string type;
  // The parent's id in the source database. Target ids are assigned afresh, so it is turned back
  // into a code through SourceChart::codeById.
  std::optional<int64_t> parentId;
  int64_t placeholder;
  int64_t active;
};

Result<int64_t> countAccounts(db::Connection& conn) {
  return valueOr(store::selectOne(conn, kCountAccounts, store::firstInt64), 0);
}

// Argument order follows the placeholders of kSetParent: the parent code first, then the child's.
Status setParent(db::Connection& conn, const std::string& parentCode, const std::string& code) {
  return store::execute(conn, kSetParent, parentCode, code);
}

struct SourceChart {
  std::vector<CopiedAccount> accounts;
  // Every source id mapped to its code, so a parentId can be turned into the code the target will
  // know.
  std::unordered_map<int64_t, std::string> codeById;
};

CopiedAccount copiedFromRow(const db::Statement& row) {
  // Column positions follow kSelectSource: code, name, type, parent_id, placeholder, active.
  return {row.text(0), row.text(1), row.text(2), row.optionalInt64(3), row.int64(4), row.int64(5)};
}

Result<SourceChart> readSourceChart(const std::string& sourcePath) {
  // The source connection does not outlive this function, and each failure is returned labelled
  // with the step that failed.
  auto source = withContext("open source database", db::Connection::open(sourcePath, true));
  if (!source) return std::unexpected(source.error());
  auto& conn = **source;

  SourceChart chart;
  auto accounts = withContext("read source accounts", conn.prepare(kSelectSource));
  if (!accounts) return std::unexpected(accounts.error());
  auto copied = withContext("scan source account", store::collect(*accounts, copiedFromRow));
  if (!copied) return std::unexpected(copied.error());
  chart.accounts = std::move(*copied);
  auto ids = withContext("read source account ids", conn.prepare(kSelectSourceIds));
  if (!ids) return std::unexpected(ids.error());
  // A second query builds the id-to-code map, since kSelectSource returns parent_id but not the
  // rows' own ids.
  auto read = store::forEachRow(
      *ids, [&](const db::Statement& row) { chart.codeById.emplace(row.int64(0), row.text(1)); });
  if (!read) return std::unexpected(read.error());
  return chart;
}

Status insertCopiedChart(db::Connection& conn, const SourceChart& chart) {
  // First pass: insert every row, so any parent code the second pass names already exists in the
  // target, whatever order the source used.
  for (const auto& account : chart.accounts) {
    auto inserted = store::execute(conn, kInsertCopied, account.code, account.name, account.type,
                                   account.placeholder, account.active);
    if (!inserted)
      return failWrapped(fmt::format("insert account {}", account.code), inserted.error());
  }
  for (const auto& account : chart.accounts) {
    if (!account.parentId) continue;
    auto parent = chart.codeById.find(*account.parentId);
    if (parent == chart.codeById.end()) continue;  // parent deleted in the source
    // For example, a child whose parent_id 5 maps to "1500" gets the target id of the row coded
    // "1500".
    if (auto done = setParent(conn, parent->second, account.code); !done)
      return failWrapped(fmt::format("set parent for {}", account.code), done.error());
  }
  return {};
}

Status insertDefaultChart(db::Connection& conn) {
  // Same two passes as insertCopiedChart; the table's order decides only the ids.
  for (const auto& account : kDefaultChart) {
    auto inserted = store::execute(conn, kInsertDefault, account.code, account.name,
                                   model::toText(account.type), account.placeholder ? 1 : 0);
    if (!inserted) return inserted;
  }
  for (const auto& account : kDefaultChart) {
    // An empty parentCode marks a top-level account, and its first character is enough to tell.
    if (*account.parentCode == '\0') continue;
    if (auto done = setParent(conn, account.parentCode, account.code); !done) return done;
  }
  return {};
}

// Runs `fill` in one transaction when the accounts table is empty.
template <class Fill>
Status fillEmptyChart(db::Database& db, Fill fill) {
  // The count and the fill share one connection. A non-zero count returns success without writing,
  // so seeding a book twice changes nothing.
  return store::withConnection(db, [&](db::Connection& conn) -> Status {
    auto count = countAccounts(conn);
    if (!count) return std::unexpected(count.error());
    if (*count > 0) return {};
    // fill runs inside store::inTransaction, so its inserts and parent updates go in as one
    // transaction.
    return store::inTransaction(conn, [&] { return fill(conn); });
  });
}

}  // namespace

// Does nothing for a book that already has accounts.
Status SeedAccounts(db::Database& db) { return fillEmptyChart(db, insertDefaultChart); }

Status CopyAccountsFrom(db::Database& db, const std::string& sourcePath) {
  // The source is read before the target's transaction begins, so the copy never holds the
  // target's write lock while reading another file. The emptiness check runs first all the same.
  auto count = store::withConnection(db, countAccounts);
  if (!count) return std::unexpected(count.error());
  // A non-empty target returns here, before the source file is opened.
  if (*count > 0) return {};
  auto chart = readSourceChart(sourcePath);
  if (!chart) return std::unexpected(chart.error());
  // fillEmptyChart counts again before its transaction, so if accounts appeared after the first
  // check, the copy is skipped rather than mixed in.
  return fillEmptyChart(db, [&](db::Connection& conn) { return insertCopiedChart(conn, *chart); });
}

Status EnsureUncategorizedAccount(db::Database& db) {
  // Code, name and type come from the chart's last entry, so this account and the one SeedAccounts
  // writes agree.
  return store::withConnection(db, [](db::Connection& conn) {
    return store::execute(conn, kEnsureAccount, kUncategorizedAccount.code,
                          kUncategorizedAccount.name, model::toText(kUncategorizedAccount.type));
  });
}

}  // namespace tallyfox::seed
