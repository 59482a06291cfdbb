/*
 * Builds the book's SQL scripts from constant text and hands each out as a fresh std::string. The
 * main schema script joins three pieces: the tables before imports, an imports CREATE made from a
 * shared column list, and the tables after. The same column list, under the name imports_new,
 * gives a second table with identical columns and constraints for rebuilding imports. The
 * day-totals table and its triggers are separate scripts, so a book can get them apart from the
 * main schema.
 */
#include "db/schema.h"

#include <string_view>

namespace tallyfox::db {
namespace {

// Amounts are whole integers. A journal line must have exactly one positive side: debit 500 with
// credit 0 passes, while 500/500 or 0/0 fails the last CHECK. account_type accepts only the eight
// listed words. Timestamps default to datetime('now') text.
constexpr std::string_view kTablesBeforeImports = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    account_type TEXT NOT NULL CHECK (account_type IN ('asset', 'liability', 'equity', 'income', 'cogs', 'expense', 'other_income', 'other_expense')),
    parent_id INTEGER REFERENCES accounts(id),
    placeholder INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_accounts_type ON accounts(account_type);
CREATE INDEX IF NOT EXISTS idx_accounts_parent ON accounts(parent_id);

CREATE TABLE IF NOT EXISTS journal_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    date TEXT NOT NULL,
    memo TEXT NOT NULL DEFAULT '',
    source TEXT NOT NULL DEFAULT 'manual' CHECK (source IN ('manual', 'import', 'reversal')),
    ref_entry_id INTEGER REFERENCES journal_entries(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_journal_entries_date ON journal_entries(date);

CREATE TABLE IF NOT EXISTS journal_lines (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    entry_id INTEGER NOT NULL REFERENCES journal_entries(id),
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    debit INTEGER NOT NULL DEFAULT 0 CHECK (debit >= 0),
    credit INTEGER NOT NULL DEFAULT 0 CHECK (credit >= 0),
    memo TEXT NOT NULL DEFAULT '',
    recon_status TEXT NOT NULL DEFAULT 'uncleared' CHECK (recon_status IN ('uncleared', 'cleared', 'reconciled')),
    CHECK ((debit > 0 AND credit = 0) OR (debit = 0 AND credit > 0))
);
CREATE INDEX IF NOT EXISTS idx_journal_lines_entry ON journal_lines(entry_id);
CREATE INDEX IF NOT EXISTS idx_journal_lines_account ON journal_lines(account_id);
CREATE INDEX IF NOT EXISTS idx_journal_lines_recon ON journal_lines(recon_status);

CREATE TABLE IF NOT EXISTS reconciliations (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    statement_date TEXT NOT NULL,
    statement_bal INTEGER NOT NULL,
    reconciled_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

// The imports table's columns; also used to rebuild the table in older books.
constexpr std::string_view kImportsColumns = R"sql((
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    filename TEXT NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    format TEXT NOT NULL CHECK (format IN ('chase_checking', 'chase_credit', 'generic', 'stripe_payout')),
    row_count INTEGER NOT NULL DEFAULT 0,
    imported_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

// line_hash is UNIQUE across every import, so a hash already stored makes a second insert of it
// fail whichever import it belongs to. settings holds one row per text key, and categorize_rules
// one per normalized_memo.
constexpr std::string_view kTablesAfterImports = R"sql(
CREATE TABLE IF NOT EXISTS import_hashes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    import_id INTEGER NOT NULL REFERENCES imports(id),
    line_hash TEXT NOT NULL UNIQUE,
    journal_line_id INTEGER REFERENCES journal_lines(id)
);

CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL DEFAULT ''
);

CREATE TABLE IF NOT EXISTS categorize_rules (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    normalized_memo TEXT NOT NULL UNIQUE,
    rule_type TEXT NOT NULL DEFAULT 'single' CHECK (rule_type IN ('single', 'split')),
    account_id INTEGER REFERENCES accounts(id),
    splits TEXT,
    hit_count INTEGER NOT NULL DEFAULT 0,
    last_matched_at TEXT,
    vendor_key TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

// The primary key (account_id, day) gives one row per account and day, and the triggers' ON
// CONFLICT upserts depend on it. There is no IF NOT EXISTS, so this script fails on a book that
// already has the table.
constexpr std::string_view kCreateDayTotalsTable = R"sql(
CREATE TABLE account_day_totals(account_id INTEGER NOT NULL, day TEXT NOT NULL, debit INTEGER NOT NULL, credit INTEGER NOT NULL, lines INTEGER NOT NULL, PRIMARY KEY(account_id, day)) WITHOUT ROWID;
)sql";

// A line counts on its entry's date. The upserts' SELECTs carry a WHERE so that ON CONFLICT
// cannot be read as a join's ON. A re-dated entry moves each of its accounts' sums at once.
constexpr std::string_view kCreateDayTotalsTriggers = R"sql(
CREATE TRIGGER account_day_totals_line_insert AFTER INSERT ON journal_lines BEGIN
  INSERT INTO account_day_totals (account_id, day, debit, credit, lines)
  SELECT NEW.account_id, je.date, NEW.debit, NEW.credit, 1
  FROM journal_entries je WHERE je.id = NEW.entry_id
  ON CONFLICT (account_id, day) DO UPDATE SET debit = debit + excluded.debit,
    credit = credit + excluded.credit, lines = lines + 1;
END;
CREATE TRIGGER account_day_totals_line_delete AFTER DELETE ON journal_lines BEGIN
  UPDATE account_day_totals SET debit = debit - OLD.debit, credit = credit - OLD.credit,
    lines = lines - 1
  WHERE account_id = OLD.account_id
    AND day = (SELECT date FROM journal_entries WHERE id = OLD.entry_id);
END;
CREATE TRIGGER account_day_totals_line_update
AFTER UPDATE OF account_id, debit, credit, entry_id ON journal_lines BEGIN
  UPDATE account_day_totals SET debit = debit - OLD.debit, credit = credit - OLD.credit,
    lines = lines - 1
  WHERE account_id = OLD.account_id
    AND day = (SELECT date FROM journal_entries WHERE id = OLD.entry_id);
  INSERT INTO account_day_totals (account_id, day, debit, credit, lines)
  SELECT NEW.account_id, je.date, NEW.debit, NEW.credit, 1
  FROM journal_entries je WHERE je.id = NEW.entry_id
  ON CONFLICT (account_id, day) DO UPDATE SET debit = debit + excluded.debit,
    credit = credit + excluded.credit, lines = lines + 1;
END;
CREATE TRIGGER account_day_totals_entry_date AFTER UPDATE OF date ON journal_entries
WHEN OLD.date IS NOT NEW.date BEGIN
  UPDATE account_day_totals SET debit = account_day_totals.debit - moved.debit,
    credit = account_day_totals.credit - moved.credit, lines = account_day_totals.lines - moved.n
  FROM (SELECT account_id, SUM(debit) AS debit, SUM(credit) AS credit, COUNT(*) AS n
        FROM journal_lines WHERE entry_id = NEW.id GROUP BY account_id) AS moved
  WHERE account_day_totals.account_id = moved.account_id AND account_day_totals.day = OLD.date;
  INSERT INTO account_day_totals (account_id, day, debit, credit, lines)
  SELECT account_id, NEW.date, SUM(debit), SUM(credit), COUNT(*)
  FROM journal_lines WHERE entry_id = NEW.id GROUP BY account_id
  ON CONFLICT (account_id, day) DO UPDATE SET debit = debit + excluded.debit,
    credit = credit + excluded.credit, lines = lines + excluded.lines;
END;
)sql";

}  // namespace

// Returns a copy of the table script alone; the triggers come from dayTotalsTriggersScript.
std::string dayTotalsTableScript() { return std::string(kCreateDayTotalsTable); }

std::string dayTotalsTriggersScript() { return std::string(kCreateDayTotalsTriggers); }

// kImportsColumns begins with "(", and the preceding text ends with a space, which yields "CREATE
// TABLE IF NOT EXISTS imports (...);". import_hashes refers to imports, and its text comes after
// it.
std::string schemaScript() {
  std::string script(kTablesBeforeImports);
  script += "CREATE TABLE IF NOT EXISTS imports ";
  script += kImportsColumns;
  script += kTablesAfterImports;
  return script;
}

// Uses the same column text as imports, so the format CHECK matches the current list. There is no
// IF NOT EXISTS: an existing imports_new makes this statement fail.
std::string importsNewTable() { return "CREATE TABLE imports_new " + std::string(kImportsColumns); }

}  // namespace tallyfox::db
