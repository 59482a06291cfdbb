// Test helper: a seeded book in a temporary folder, with accounts and entries written by plain SQL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
    auto opened = db::Open(dir_.file("book.db"));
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
                     bool placeholder = false, bool active = true) {
    return insert(
        "INSERT INTO accounts (code, name, account_type, placeholder, active) VALUES (?, ?, ?, ?, ?)",
        code, name, type, int64_t{placeholder}, int64_t{active});
  }

  // Writes the entry and its lines in the given order; returns the entry id.
  int64_t addEntry(const std::string& date, const std::string& memo, const std::string& source,
                   const std::vector<LineRow>& lines) {
    int64_t entry =
        insert("INSERT INTO journal_entries (date, memo, source) VALUES (?, ?, ?)", date, memo, source);
    for (const auto& line : lines) {
      insert("INSERT INTO journal_lines (entry_id, account_id, debit, credit) VALUES (?, ?, ?, ?)",
             entry, line.accountId, line.debit, line.credit);
    }
    return entry;
  }

  int64_t accountId(const std::string& code) {
    auto conn = db_->acquire();
    if (!conn) return failed(conn.error());
    auto stmt = (*conn)->prepare("SELECT id FROM accounts WHERE code = ?");
    if (!stmt) return failed(stmt.error());
    auto row = stmt->bindAll(code).step();
    if (!row) return failed(row.error());
    if (!*row) return failed(Error{"no account " + code});
    return stmt->int64(0);
  }

 private:
  template <class... Args>
  int64_t insert(const char* sql, const Args&... args) {
    auto conn = db_->acquire();
    if (!conn) return failed(conn.error());
    auto stmt = (*conn)->prepare(sql);
    if (!stmt) return failed(stmt.error());
    if (auto done = stmt->bindAll(args...).run(); !done) return failed(done.error());
    return (*conn)->lastInsertId();
  }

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
