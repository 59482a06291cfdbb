// Test helper: a seeded book in a temporary folder, read and written by plain SQL.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/open.h"
#include "seed/chart_of_accounts.h"
#include "testutil/temp_dir.h"

namespace tallyfox::testutil {

// One journal line: exactly one of debit and credit is positive.
struct LineRow {
  int64_t accountId = 0;
  int64_t debit = 0;
  int64_t credit = 0;
};

// A fresh book holding the default chart of accounts. Failures of the SQL are test failures.
class TempBook {
 public:
  TempBook() {
    auto opened = db::Open(path());
    if (!opened) {
      ADD_FAILURE() << opened.error().message;
      return;
    }
    db_ = *opened;
    expectOK(seed::SeedAccounts(*db_));
    expectOK(seed::EnsureUncategorizedAccount(*db_));
  }
  ~TempBook() {
    if (db_) db_->close();
  }
  TempBook(const TempBook&) = delete;
  TempBook& operator=(const TempBook&) = delete;

  const std::shared_ptr<db::Database>& db() const { return db_; }
  std::string path() const { return dir_.file("book.db"); }

  int64_t addAccount(const std::string& code, const std::string& name, const std::string& type,
                     bool placeholder = false, bool active = true) const {
    return insert(
        "INSERT INTO accounts (code, name, account_type, placeholder, active) VALUES (?, ?, ?, ?, "
        "?)",
        code, name, type, int64_t{placeholder}, int64_t{active});
  }

  // Writes the entry and its lines in the given order; returns the entry id.
  int64_t addEntry(const std::string& date, const std::string& memo, const std::string& source,
                   const std::vector<LineRow>& lines) const {
    int64_t entry = insert("INSERT INTO journal_entries (date, memo, source) VALUES (?, ?, ?)",
                           date, memo, source);
    for (const auto& line : lines) {
      insert("INSERT INTO journal_lines (entry_id, account_id, debit, credit) VALUES (?, ?, ?, ?)",
             entry, line.accountId, line.debit, line.credit);
    }
    return entry;
  }

  // The id of the account with `code` (the seeded chart's codes, or ones added by a test).
  int64_t accountId(const std::string& code) const {
    auto conn = db_->acquire();
    if (!conn) return failed(conn.error());
    auto stmt = (*conn)->prepare("SELECT id FROM accounts WHERE code = ?");
    if (!stmt) return failed(stmt.error());
    auto row = stmt->bindAll(code).step();
    if (!row) return failed(row.error());
    if (!*row) return failed(Error{"no account " + code});
    return stmt->int64(0);
  }

  // One INSERT with bound values; returns the new row's id.
  template <class... Args>
  int64_t insert(const char* sql, const Args&... args) const {
    auto conn = db_->acquire();
    if (!conn) return failed(conn.error());
    auto stmt = (*conn)->prepare(sql);
    if (!stmt) return failed(stmt.error());
    if (auto done = stmt->bindAll(args...).run(); !done) return failed(done.error());
    return (*conn)->lastInsertId();
  }
  // Any statement, for what no helper here does.
  void exec(const std::string& sql) const {
    auto conn = db_->acquire();
    ASSERT_TRUE(conn.has_value()) << conn.error().message;
    auto done = (*conn)->exec(sql);
    ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().message;
  }
  // The first column of the first row as text; empty when there is no row.
  std::string text(const std::string& sql) const {
    auto conn = db_->acquire();
    if (!conn) return "error: " + conn.error().message;
    auto stmt = (*conn)->prepare(sql);
    if (!stmt) return "error: " + stmt.error().message;
    auto row = stmt->step();
    if (!row) return "error: " + row.error().message;
    return *row ? stmt->text(0) : std::string();
  }

  // Every stored entry, line and account in one text, to show that a refused change
  // changed nothing.
  std::string bookState() const {
    return text(
        "SELECT (SELECT COALESCE(group_concat(id || ',' || date || ',' || memo || ',' || source || "
        "',' || COALESCE(ref_entry_id, ''), ';'), '') FROM journal_entries) || '|' || "
        "(SELECT COALESCE(group_concat(id || ',' || entry_id || ',' || account_id || ',' || debit "
        "|| ',' || credit || ',' || memo || ',' || recon_status, ';'), '') FROM journal_lines) || "
        "'|' || (SELECT group_concat(id || ',' || code || ',' || name || ',' || account_type || "
        "',' || COALESCE(parent_id, '') || ',' || placeholder || ',' || active || ',' || "
        "updated_at, ';') FROM accounts)");
  }

  // bookState, then the imports, their hash records, the settings and the learned rules: all a
  // refused import, undo or pairing must leave as it found them.
  std::string wholeBookState() const {
    return bookState() + "|" +
           text(
               "SELECT COALESCE((SELECT group_concat(id || ',' || filename, ';') FROM imports), "
               "'') "
               "|| '|' || COALESCE((SELECT group_concat(import_id || ',' || line_hash || ',' || "
               "COALESCE(journal_line_id, ''), ';') FROM import_hashes), '') || '|' || "
               "COALESCE((SELECT group_concat(key || '=' || value, ';') FROM settings), '') || "
               "'|' || COALESCE((SELECT group_concat(normalized_memo || '>' || account_id, ';') "
               "FROM categorize_rules), '')");
  }

 private:
  static void expectOK(const Status& status) {
    if (!status) ADD_FAILURE() << status.error().message;
  }
  static int64_t failed(const Error& error) {
    ADD_FAILURE() << error.message;
    return 0;
  }

  TempDir dir_;
  std::shared_ptr<db::Database> db_;
};

}  // namespace tallyfox::testutil
