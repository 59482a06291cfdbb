#include "seed/chart_of_accounts.h"

#include <fmt/format.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "db/sqlite.h"

namespace tallyfox::seed {
namespace {

struct DefaultAccount {
  const char* code;
  const char* name;
  const char* type;
  const char* parentCode;  // empty for a top-level account
  bool placeholder;
};

// Insertion order gives a new book the ids 1 to 77; 6951 and 6952 come before 6950.
constexpr DefaultAccount kDefaultChart[] = {
    {"1000", "Cash and Bank", "asset", "", true},
    {"1010", "Checking", "asset", "1000", false},
    {"1020", "Savings", "asset", "1000", false},
    {"1030", "Stripe", "asset", "1000", false},
    {"1100", "Accounts Receivable", "asset", "", false},
    {"1200", "Undeposited Funds", "asset", "", false},
    {"1300", "Inventory Asset", "asset", "", false},
    {"1400", "Prepaid Expenses", "asset", "", false},
    {"1500", "Fixed Assets", "asset", "", true},
    {"1510", "Furniture & Equipment", "asset", "1500", false},
    {"1520", "Vehicles", "asset", "1500", false},
    {"1530", "Buildings", "asset", "1500", false},
    {"1540", "Land", "asset", "1500", false},
    {"1550", "Accumulated Depreciation", "asset", "1500", false},
    {"2000", "Accounts Payable", "liability", "", false},
    {"2100", "Credit Card", "liability", "", false},
    {"2200", "Payroll Liabilities", "liability", "", false},
    {"2300", "Sales Tax Payable", "liability", "", false},
    {"2400", "Accrued Liabilities", "liability", "", false},
    {"2500", "Unearned Revenue", "liability", "", false},
    {"2600", "Line of Credit", "liability", "", false},
    {"2700", "Notes Payable", "liability", "", false},
    {"2800", "Mortgage Payable", "liability", "", false},
    {"3000", "Opening Balance Equity", "equity", "", false},
    {"3100", "Retained Earnings", "equity", "", false},
    {"3200", "Owner's Equity", "equity", "", false},
    {"3300", "Owner's Draw", "equity", "", false},
    {"4000", "Sales/Revenue", "income", "", false},
    {"4100", "Service Revenue", "income", "", false},
    {"4200", "Discounts Given", "income", "", false},
    {"4300", "Returns & Allowances", "income", "", false},
    {"4400", "Shipping Income", "income", "", false},
    {"4500", "Affiliate Income", "income", "", false},
    {"5000", "Cost of Goods Sold", "cogs", "", false},
    {"5100", "Purchases", "cogs", "", false},
    {"5200", "Purchase Discounts", "cogs", "", false},
    {"5300", "Freight & Delivery", "cogs", "", false},
    {"5400", "Cost of Labor", "cogs", "", false},
    {"6000", "Advertising & Marketing", "expense", "", false},
    {"6040", "Credit Card Fees", "expense", "", false},
    {"6045", "Credit Card Dispute Fees", "expense", "", false},
    {"6050", "Auto Expense", "expense", "", false},
    {"6100", "Bank Charges & Fees", "expense", "", false},
    {"6150", "Computer & Internet", "expense", "", false},
    {"6155", "Software & Subscriptions", "expense", "", false},
    {"6200", "Depreciation Expense", "expense", "", false},
    {"6250", "Dues & Subscriptions", "expense", "", false},
    {"6300", "Insurance", "expense", "", false},
    {"6310", "General Liability Insurance", "expense", "6300", false},
    {"6320", "Workers Comp Insurance", "expense", "6300", false},
    {"6350", "Interest Expense", "expense", "", false},
    {"6400", "Legal & Professional Fees", "expense", "", false},
    {"6450", "Meals & Entertainment", "expense", "", false},
    {"6500", "Office Supplies", "expense", "", false},
    {"6550", "Payroll Expenses", "expense", "", true},
    {"6560", "Wages & Salaries", "expense", "6550", false},
    {"6570", "Payroll Taxes", "expense", "6550", false},
    {"6580", "Employee Benefits", "expense", "6550", false},
    {"6600", "Postage & Shipping", "expense", "", false},
    {"6650", "Printing & Reproduction", "expense", "", false},
    {"6700", "Rent or Lease", "expense", "", false},
    {"6750", "Repairs & Maintenance", "expense", "", false},
    {"6800", "Taxes & Licenses", "expense", "", false},
    {"6810", "Business Licenses", "expense", "", false},
    {"6825", "Training & Development", "expense", "", false},
    {"6850", "Travel", "expense", "", false},
    {"6900", "Utilities", "expense", "", false},
    {"6951", "Website Hosting", "expense", "", false},
    {"6952", "Software", "expense", "", false},
    {"6950", "Miscellaneous Expense", "expense", "", false},
    {"7000", "Interest Income", "other_income", "", false},
    {"7100", "Other Income", "other_income", "", false},
    {"7200", "Gain on Sale of Assets", "other_income", "", false},
    {"8000", "Other Expense", "other_expense", "", false},
    {"8100", "Penalties & Fines", "other_expense", "", false},
    {"8200", "Loss on Sale of Assets", "other_expense", "", false},
    {"9000", "Uncategorized Expense", "expense", "", false},
};

constexpr const char* kCountAccounts = "SELECT COUNT(*) FROM accounts";
constexpr const char* kInsertDefault =
    "INSERT INTO accounts (code, name, account_type, placeholder) VALUES (?, ?, ?, ?)";
constexpr const char* kInsertCopied =
    "INSERT INTO accounts (code, name, account_type, placeholder, active) VALUES (?, ?, ?, ?, ?)";
constexpr const char* kSetParent =
    "UPDATE accounts SET parent_id = (SELECT id FROM accounts WHERE code = ?) WHERE code = ?";
constexpr const char* kSelectSource =
    "SELECT code, name, account_type, parent_id, placeholder, active FROM accounts ORDER BY id";
constexpr const char* kSelectSourceIds = "SELECT id, code FROM accounts";
constexpr const char* kEnsureUncategorized =
    "INSERT OR IGNORE INTO accounts (code, name, account_type, placeholder) "
    "VALUES ('9000', 'Uncategorized Expense', 'expense', 0)";

// A row of the source book's chart.
struct CopiedAccount {
  std::string code;
  std::string name;
  std::string type;
  std::optional<int64_t> parentId;
  int64_t placeholder;
  int64_t active;
};

Result<int64_t> countAccounts(db::Connection& conn) {
  auto stmt = conn.prepare(kCountAccounts);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  return *row ? stmt->int64(0) : 0;
}

Status setParent(db::Connection& conn, const std::string& parentCode, const std::string& code) {
  auto stmt = conn.prepare(kSetParent);
  if (!stmt) return std::unexpected(stmt.error());
  return stmt->bindAll(parentCode, code).run();
}

struct SourceChart {
  std::vector<CopiedAccount> accounts;
  std::unordered_map<int64_t, std::string> codeById;
};

Result<SourceChart> readSourceChart(const std::string& sourcePath) {
  auto source = db::Connection::open(sourcePath, /*readOnly=*/true);
  if (!source) return failWrapped("open source database", source.error());
  auto& conn = **source;

  SourceChart chart;
  auto accounts = conn.prepare(kSelectSource);
  if (!accounts) return failWrapped("read source accounts", accounts.error());
  for (;;) {
    auto row = accounts->step();
    if (!row) return failWrapped("scan source account", row.error());
    if (!*row) break;
    chart.accounts.push_back({accounts->text(0), accounts->text(1), accounts->text(2),
                              accounts->optionalInt64(3), accounts->int64(4), accounts->int64(5)});
  }
  auto ids = conn.prepare(kSelectSourceIds);
  if (!ids) return failWrapped("read source account ids", ids.error());
  for (;;) {
    auto row = ids->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    chart.codeById.emplace(ids->int64(0), ids->text(1));
  }
  return chart;
}

Status insertCopiedChart(db::Connection& conn, const SourceChart& chart) {
  for (const auto& account : chart.accounts) {
    auto stmt = conn.prepare(kInsertCopied);
    if (!stmt) return std::unexpected(stmt.error());
    auto inserted =
        stmt->bindAll(account.code, account.name, account.type, account.placeholder, account.active)
            .run();
    if (!inserted)
      return failWrapped(fmt::format("insert account {}", account.code), inserted.error());
  }
  for (const auto& account : chart.accounts) {
    if (!account.parentId) continue;
    auto parent = chart.codeById.find(*account.parentId);
    if (parent == chart.codeById.end()) continue;  // parent deleted in the source
    if (auto done = setParent(conn, parent->second, account.code); !done)
      return failWrapped(fmt::format("set parent for {}", account.code), done.error());
  }
  return {};
}

Status insertDefaultChart(db::Connection& conn) {
  for (const auto& account : kDefaultChart) {
    auto stmt = conn.prepare(kInsertDefault);
    if (!stmt) return std::unexpected(stmt.error());
    auto inserted =
        stmt->bindAll(account.code, account.name, account.type, account.placeholder ? 1 : 0).run();
    if (!inserted) return inserted;
  }
  for (const auto& account : kDefaultChart) {
    if (*account.parentCode == '\0') continue;
    if (auto done = setParent(conn, account.parentCode, account.code); !done) return done;
  }
  return {};
}

// Runs `fill` in one transaction when the accounts table is empty.
template <class Fill>
Status fillEmptyChart(db::Database& db, Fill fill) {
  auto conn = db.acquire();
  if (!conn) return std::unexpected(conn.error());
  auto count = countAccounts(**conn);
  if (!count) return std::unexpected(count.error());
  if (*count > 0) return {};
  auto tx = db::Transaction::begin(**conn);
  if (!tx) return std::unexpected(tx.error());
  if (auto filled = fill(**conn); !filled) return filled;
  return tx->commit();
}

}  // namespace

Status SeedAccounts(db::Database& db) { return fillEmptyChart(db, insertDefaultChart); }

Status CopyAccountsFrom(db::Database& db, const std::string& sourcePath) {
  // The source is read before the target's transaction begins, so the copy never holds the
  // target's write lock while reading another file. The emptiness check runs first all the same.
  {
    auto conn = db.acquire();
    if (!conn) return std::unexpected(conn.error());
    auto count = countAccounts(**conn);
    if (!count) return std::unexpected(count.error());
    if (*count > 0) return {};
  }
  auto chart = readSourceChart(sourcePath);
  if (!chart) return std::unexpected(chart.error());
  return fillEmptyChart(db, [&](db::Connection& conn) { return insertCopiedChart(conn, *chart); });
}

Status EnsureUncategorizedAccount(db::Database& db) {
  auto conn = db.acquire();
  if (!conn) return std::unexpected(conn.error());
  return (*conn)->exec(kEnsureUncategorized);
}

}  // namespace tallyfox::seed
