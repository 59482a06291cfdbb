/*
 * Tests the reconciliation JSON edges: reconciled_at conversion over valid, impossible and
 * misshaped stored times, and the update body's id list. Each table case runs under SCOPED_TRACE
 * so a failure names its case.
 */
#include "model/reconciliation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tallyfox::model {
namespace {

TEST(ReconciliationJSON, ReconciledAtIsStoredUTCTimeInRFC3339) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    nlohmann::ordered_json expected;
  };
  // Only the second and third cases yield a real time; every impossible or misshaped text,
  // including one already in RFC 3339, ends at the zero time, and an unset value stays null.
  const Case kCases[] = {
      {"open", std::nullopt, nullptr},
      {"written by the database", "2026-01-15 10:30:00", "2026-01-15T10:30:00Z"},
      {"leap day", "2024-02-29 23:59:59", "2024-02-29T23:59:59Z"},
      {"no such day", "2023-02-29 10:00:00", "0001-01-01T00:00:00Z"},
      {"hour out of range", "2026-01-15 24:00:00", "0001-01-01T00:00:00Z"},
      {"already RFC 3339", "2026-01-15T10:30:00Z", "0001-01-01T00:00:00Z"},
      {"date only", "2026-01-15", "0001-01-01T00:00:00Z"},
      {"trailing text", "2026-01-15 10:30:00 UTC", "0001-01-01T00:00:00Z"},
      {"empty", "", "0001-01-01T00:00:00Z"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Fields are positional: id 7, account 3, statement date, balance -12000 cents, the case's
    // stored time, then createdAt.
    Reconciliation rec{7, 3, "2026-01-31", -12000, c.stored, "2026-01-01 09:00:00"};
    EXPECT_EQ(toJSON(rec)["reconciled_at"], c.expected);
  }
}

TEST(ReconciliationJSON, UpdateRequestReadsIdsInOrder) {
  auto req = parseUpdateReconciliationRequest(R"({"cleared_line_ids":[9,3,9],"finalize":true})");
  ASSERT_TRUE(req.has_value()) << req.error().message;
  // The repeated 9 shows that ids are neither deduplicated nor sorted.
  EXPECT_EQ(req->clearedLineIds, (std::vector<int64_t>{9, 3, 9}));
  EXPECT_TRUE(req->finalize);

  // A null list reads like an absent one, and an absent finalize defaults to false.
  auto empty = parseUpdateReconciliationRequest(R"({"cleared_line_ids":null})");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->clearedLineIds.empty());
  EXPECT_FALSE(empty->finalize);
}

}  // namespace
}  // namespace tallyfox::model
