#include "db/open.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "db/schema.h"
#include "util/log.h"

namespace tallyfox::db {
namespace {

// Test-only: TALLYFOX_TEST_PAUSE_IMPORTS_UPGRADE_MS holds the rebuild of the imports table
// for that many milliseconds after the old table is dropped, so a process test can kill the
// program at the step's most fragile moment. Unset in normal use.
void pauseForCrashTest() {
  const char* ms = std::getenv("TALLYFOX_TEST_PAUSE_IMPORTS_UPGRADE_MS");
  if (ms != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
}

// Copies the imports table into one of the current shape that then takes its name, all in one
// transaction, so a crash or a failure at any point leaves the old table whole and never the
// history stranded under imports_new. (An imports_new left by an older version's interrupted
// run is dropped first.)
Status rebuildImports(Connection& conn) {
  auto transaction = Transaction::begin(conn);
  if (!transaction) return std::unexpected(transaction.error());
  std::string copy = "DROP TABLE IF EXISTS imports_new;";
  copy += importsNewTable();
  copy += "INSERT INTO imports_new SELECT * FROM imports; DROP TABLE imports;";
  if (auto copied = conn.exec(copy); !copied) return copied;
  pauseForCrashTest();
  if (auto renamed = conn.exec("ALTER TABLE imports_new RENAME TO imports"); !renamed)
    return renamed;
  return transaction->commit();
}

// Books written before the payout format allowed only three formats in imports; SQLite
// cannot alter a CHECK, so the table is rebuilt with its rows and ids kept. Foreign keys are
// off meanwhile (the setting cannot change inside a transaction), or dropping the old table
// would trip the import hashes that refer to it.
Status upgradeImportsFormat(Connection& conn) {
  std::string createSql;
  {
    auto stmt = conn.prepare("SELECT sql FROM sqlite_master WHERE type='table' AND name='imports'");
    if (!stmt) return {};
    auto row = stmt->step();
    if (!row || !*row) return {};
    createSql = stmt->text(0);
  }
  if (createSql.find("stripe_payout") != std::string::npos) return {};

  if (auto off = conn.exec("PRAGMA foreign_keys=OFF"); !off) return off;
  auto rebuilt = rebuildImports(conn);
  auto on = conn.exec("PRAGMA foreign_keys=ON");
  return rebuilt ? on : rebuilt;
}

Result<int64_t> countOf(Connection& conn, const char* sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return 0;
  return stmt->int64(0);
}

// Books written before vendor keys lack the column; the rule store fills it in later.
Status upgradeVendorKey(Connection& conn) {
  auto tables = countOf(
      conn, "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='categorize_rules'");
  if (!tables || *tables == 0) return {};
  auto columns = countOf(
      conn, "SELECT COUNT(*) FROM pragma_table_info('categorize_rules') WHERE name='vendor_key'");
  if (!columns || *columns > 0) return {};
  if (auto added =
          conn.exec("ALTER TABLE categorize_rules ADD COLUMN vendor_key TEXT NOT NULL DEFAULT ''");
      !added)
    return added;
  return conn.exec(kVendorKeyIndex);
}

// Card files were once imported with every amount negated. The first opening since they are
// read as written marks the imports made before: the highest such import id, or the empty
// text when there were none (the key itself records that the marking was done, so imports
// made later are never mistaken for old ones).
constexpr const char* kMarkOldCardSignImports =
    "INSERT OR IGNORE INTO settings (key, value) "
    "SELECT 'chase_credit_old_sign_through_import', COALESCE(CAST(MAX(id) AS TEXT), '') "
    "FROM imports WHERE format = 'chase_credit'";

// Books with fewer lines build their totals silently.
constexpr int64_t kLinesWorthLogging = 100000;
constexpr int64_t kDayTotalsSlices = 10;

// The table and all four triggers are there: a book this program or another one kept.
Result<bool> hasDayTotals(Connection& conn) {
  auto stmt = conn.prepare("SELECT COUNT(*) FROM sqlite_master WHERE name IN (?, ?, ?, ?, ?)");
  if (!stmt) return std::unexpected(stmt.error());
  stmt->bindAll(kDayTotalsTable, kDayTotalsTriggers[0], kDayTotalsTriggers[1],
                kDayTotalsTriggers[2], kDayTotalsTriggers[3]);
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  return stmt->int64(0) == 1 + static_cast<int64_t>(std::size(kDayTotalsTriggers));
}

// Adds the lines with ids in [first, last]; a slice whose sums leave 64 bits goes line by line.
Status addDayTotals(Connection& conn, int64_t first, int64_t last) {
  auto grouped = conn.prepare(kAddDayTotalsOfLines);
  if (!grouped) return std::unexpected(grouped.error());
  auto added = grouped->bindAll(first, last).run();
  if (added || !added.error().message.ends_with("integer overflow")) return added;
  auto lineByLine = conn.prepare(kAddDayTotalsLineByLine);
  if (!lineByLine) return std::unexpected(lineByLine.error());
  return lineByLine->bindAll(first, last).run();
}

// Sums every line into the empty table: a large book in slices of line ids, logging each.
Status fillDayTotals(Connection& conn) {
  auto stmt = conn.prepare("SELECT COALESCE(MIN(id), 1), COALESCE(MAX(id), 0) FROM journal_lines");
  if (!stmt) return std::unexpected(stmt.error());
  auto row = stmt->step();
  if (!row) return std::unexpected(row.error());
  const int64_t low = stmt->int64(0);
  const int64_t high = stmt->int64(1);
  const int64_t span = high - low + 1;
  if (span <= 0) return {};
  const bool logging = span >= kLinesWorthLogging;
  if (logging) util::log("building account day totals");
  const int64_t slice = logging ? (span + kDayTotalsSlices - 1) / kDayTotalsSlices : span;
  for (int64_t first = low; first <= high; first += slice) {
    const int64_t last = std::min(high, first + slice - 1);
    if (auto added = addDayTotals(conn, first, last); !added) return added;
    if (logging)
      util::log(fmt::format("building account day totals: {}%", (last - low + 1) * 100 / span));
  }
  return {};
}

// Books from before the totals, or written by a program that dropped them, get the table and
// its triggers rebuilt whole, so no trigger ever keeps a table that missed some change.
Status ensureDayTotals(Connection& conn) {
  auto present = hasDayTotals(conn);
  if (!present) return std::unexpected(present.error());
  if (*present) return {};
  auto transaction = Transaction::begin(conn);
  if (!transaction) return std::unexpected(transaction.error());
  std::string drop;
  for (const char* trigger : kDayTotalsTriggers)
    drop += fmt::format("DROP TRIGGER IF EXISTS {};", trigger);
  drop += fmt::format("DROP TABLE IF EXISTS {};", kDayTotalsTable);
  if (auto dropped = conn.exec(drop + dayTotalsTableScript()); !dropped) return dropped;
  if (auto filled = fillDayTotals(conn); !filled) return filled;
  if (auto created = conn.exec(dayTotalsTriggersScript()); !created) return created;
  return transaction->commit();
}

Status prepareBook(Connection& conn) {
  if (auto done = upgradeImportsFormat(conn); !done)
    return failWrapped("migrate imports format", done.error());
  if (auto done = upgradeVendorKey(conn); !done)
    return failWrapped("migrate vendor_key", done.error());
  if (auto done = conn.exec(schemaScript()); !done) return failWrapped("migrate", done.error());
  if (auto done = conn.exec(kVendorKeyIndex); !done)
    return failWrapped("migrate vendor_key", done.error());
  if (auto done = conn.exec(kMarkOldCardSignImports); !done)
    return failWrapped("mark card imports", done.error());
  if (auto done = ensureDayTotals(conn); !done)
    return failWrapped("build account day totals", done.error());
  return {};
}

}  // namespace

Result<std::shared_ptr<Database>> Open(const std::string& path) {
  auto db = Database::create(path);
  Status prepared;
  {
    auto conn = db->acquire();
    prepared = conn ? prepareBook(**conn) : Status(std::unexpected(conn.error()));
  }
  if (!prepared) {
    db->close();
    return std::unexpected(prepared.error());
  }
  return db;
}

}  // namespace tallyfox::db
