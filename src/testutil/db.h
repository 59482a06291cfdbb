// Test helper: the first column of every row a query returns, as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/database.h"

namespace tallyfox::testutil {

inline std::vector<std::string> queryColumn(db::Database& db, const std::string& sql) {
  auto conn = db.acquire();
  EXPECT_TRUE(conn.has_value()) << conn.error().message;
  if (!conn) return {};
  auto stmt = (*conn)->prepare(sql);
  EXPECT_TRUE(stmt.has_value()) << sql;
  if (!stmt) return {};
  std::vector<std::string> values;
  while (stmt->step().value_or(false)) values.push_back(stmt->text(0));
  return values;
}

}  // namespace tallyfox::testutil
