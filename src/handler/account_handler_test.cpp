/*
 * Exercises the account endpoints end to end through a ServedBook, which calls the API and can
 * also read and write the book's tables with SQL. Most tests loop over a table of cases under
 * SCOPED_TRACE. The refusal tests snapshot bookState before the requests and compare it
 * afterwards, to show that nothing was written. The LedgerApi fixture builds three lines on an
 * asset and a liability account and checks running balances, filters and paging against
 * hand-worked numbers.
 */
#include "handler/account_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testutil/served_book.h"

namespace tallyfox::handler {
namespace {

using nlohmann::json;
using testutil::ServedBook;

// Builds a journal line in the shape the entry endpoint takes; the memo defaults to empty.
json line(int64_t accountId, int64_t debit, int64_t credit, const std::string& memo = "") {
  return {{"account_id", accountId}, {"debit", debit}, {"credit", credit}, {"memo", memo}};
}

// Counts accounts with SQL, so each expected list size comes from the book itself rather than from
// a hard-coded number.
int64_t countOf(const ServedBook& book, const std::string& where) {
  return std::stoll(book.text("SELECT COUNT(*) FROM accounts" + where));
}

TEST(AccountApi, BalancesAreSignedByAccountType) {
  ServedBook book;
  int64_t cash = book.postAccount("A-CASH", "Test account", "asset");
  struct Case {
    const char* type;
    int64_t balance;  // after a credit of 10000 and a debit of 2500
  };
  // Credit-normal types end at 10000 - 2500 = 7500 and debit-normal types at 2500 - 10000 = -7500,
  // so only the type decides the sign.
  const Case kCases[] = {
      {"asset", -7500}, {"liability", 7500}, {"equity", 7500},       {"income", 7500},
      {"cogs", -7500},  {"expense", -7500},  {"other_income", 7500}, {"other_expense", -7500},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    int64_t id = book.postAccount(std::string("T-") + c.type, "Test account", c.type);
    // A fresh account starts at zero before its two entries.
    EXPECT_EQ(book.get("/api/accounts/" + std::to_string(id)).body["balance"], 0);
    book.postEntry("2026-01-02", "sale", {line(cash, 10000, 0), line(id, 0, 10000)});
    book.postEntry("2026-01-03", "refund", {line(id, 2500, 0), line(cash, 0, 2500)});

    EXPECT_EQ(book.get("/api/accounts/" + std::to_string(id)).body["balance"], c.balance);
    // The list endpoint must report the same signed balance as the single-account endpoint.
    auto listed = book.get(std::string("/api/accounts?type=") + c.type).body;
    auto found = std::ranges::find_if(listed, [&](const json& a) { return a["id"] == id; });
    ASSERT_NE(found, listed.end());
    EXPECT_EQ((*found)["balance"], c.balance);
  }
  // Cash is debited 10000 and credited 2500 in each of the eight cases, so as an asset it ends at
  // 8 × 7500 = 60000.
  EXPECT_EQ(book.get("/api/accounts/" + std::to_string(cash)).body["balance"], 8 * 7500);
}

TEST(AccountApi, ListFiltersByTypeAndActiveAndSortsByCode) {
  ServedBook book;
  // Makes an inactive expense account, so the active filters below have both kinds to tell apart.
  int64_t retired = book.postAccount("6999", "Test account", "expense");
  ASSERT_EQ(book.put("/api/accounts/" + std::to_string(retired), {{"active", false}}).status, 200);

  struct Case {
    const char* query;
    std::string where;
  };
  // Each query is paired with the WHERE clause that should select the same accounts. An empty
  // active value means no filter, and any text but "true" or "1" selects inactive accounts. Type
  // matching is case-sensitive, so "Asset" matches nothing, hence WHERE 0.
  const Case kCases[] = {
      {"", ""},
      {"?active=", ""},
      {"?active=true", " WHERE active = 1"},
      {"?active=1", " WHERE active = 1"},
      {"?active=yes", " WHERE active = 0"},
      {"?active=TRUE", " WHERE active = 0"},
      {"?active=false", " WHERE active = 0"},
      {"?type=expense", " WHERE account_type = 'expense'"},
      {"?type=expense&active=0", " WHERE account_type = 'expense' AND active = 0"},
      {"?type=Asset", " WHERE 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.query);
    auto reply = book.get(std::string("/api/accounts") + c.query);
    ASSERT_EQ(reply.status, 200);
    ASSERT_TRUE(reply.body.is_array());
    EXPECT_EQ(static_cast<int64_t>(reply.body.size()), countOf(book, c.where));
    std::vector<std::string> codes;
    for (const auto& account : reply.body) codes.push_back(account["code"]);
    // Whatever the filter, the list comes back ordered by code.
    EXPECT_TRUE(std::ranges::is_sorted(codes));
  }
  // The raw body of an empty list is exactly an empty array followed by a newline.
  EXPECT_EQ(book.get("/api/accounts?type=Asset").raw, "[]\n");
}

TEST(AccountApi, CreateAnswersTheStoredAccount) {
  ServedBook book;
  auto reply = book.post("/api/accounts", {{"code", "6990"},
                                           {"name", "Tools <small>"},
                                           {"account_type", "expense"},
                                           {"parent_id", 1},
                                           {"placeholder", true}});
  ASSERT_EQ(reply.status, 201) << reply.raw;
  auto id = reply.body["id"].get<int64_t>();
  EXPECT_EQ(reply.raw.substr(0, reply.raw.find("\"created_at\"")),
            "{\"id\":" + std::to_string(id) +
                ",\"code\":\"6990\",\"name\":\"Tools \\u003csmall\\u003e\",\"account_type\":"
                "\"expense\",\"parent_id\":1,\"placeholder\":true,\"active\":true,\"balance\":0,");
  // A new account's two timestamps are equal.
  EXPECT_EQ(reply.body["created_at"], reply.body["updated_at"]);
  // Reading the account back gives the same object that the create answered with.
  EXPECT_EQ(book.get("/api/accounts/" + std::to_string(id)).body, reply.body);
}

TEST(AccountApi, RefusedCreateLeavesTheChartUnchanged) {
  ServedBook book;
  struct Case {
    const char* name;
    std::string body;
    const char* message;
    int status = 400;
  };
  // Most refusals answer 400; only the duplicate code answers 409, using 1010, which the served
  // book already holds. The first case shows that required fields are checked before the type. A
  // field of the wrong JSON type is reported as invalid JSON, not as a bad value.
  const Case kCases[] = {
      {"missing name before bad type", R"({"code":"7","account_type":"bank"})",
       "code, name, and account_type are required"},
      {"empty code", R"({"code":"","name":"n","account_type":"asset"})",
       "code, name, and account_type are required"},
      {"unknown type", R"({"code":"7","name":"n","account_type":"bank"})",
       "invalid account_type: bank"},
      {"type in capitals", R"({"code":"7","name":"n","account_type":"Asset"})",
       "invalid account_type: Asset"},
      {"duplicate code", R"({"code":"1010","name":"n","account_type":"asset"})",
       "account code 1010 already exists", 409},
      {"unknown parent", R"({"code":"7","name":"n","account_type":"asset","parent_id":99999})",
       "parent account 99999 not found"},
      {"code not text", R"({"code":7,"name":"n","account_type":"asset"})", "invalid JSON"},
      {"fractional parent", R"({"code":"7","name":"n","account_type":"asset","parent_id":1.5})",
       "invalid JSON"},
      {"placeholder not boolean",
       R"({"code":"7","name":"n","account_type":"asset","placeholder":1})", "invalid JSON"},
      {"not an object", "[]", "invalid JSON"},
  };
  std::string before = book.bookState();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto reply = book.call("POST", "/api/accounts", c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body["error"], c.message);
  }
  // None of the refused requests, the 409 included, may leave a trace in the book.
  EXPECT_EQ(book.bookState(), before);
}

TEST(AccountApi, UpdateToAnUnknownParentChangesNothing) {
  ServedBook book;
  const std::string before = book.bookState();
  // The rename travels with the bad parent, and the unchanged book shows that neither was applied.
  auto reply = book.put("/api/accounts/2", {{"name", "Renamed"}, {"parent_id", 99999}});
  EXPECT_EQ(reply.status, 400) << reply.raw;
  EXPECT_EQ(reply.body, (json{{"error", "parent account 99999 not found"}}));
  EXPECT_EQ(book.bookState(), before);
}

TEST(AccountApi, UpdateSetsOnlyPresentFieldsAndTouchesTimeOnlyOnChange) {
  ServedBook book;
  int64_t id = book.postAccount("6990", "Tools", "expense");
  std::string path = "/api/accounts/" + std::to_string(id);
  // Planting an old timestamp and a parent by SQL lets the test see whether an update touches
  // updated_at and whether a null clears the parent.
  book.exec("UPDATE accounts SET updated_at = '2000-01-01 00:00:00', parent_id = 1 WHERE id = " +
            std::to_string(id));

  // An empty object changes nothing, so updated_at keeps the planted value.
  auto unchanged = book.put(path, json::object());
  ASSERT_EQ(unchanged.status, 200);
  EXPECT_EQ(unchanged.body, book.get(path).body);
  EXPECT_EQ(unchanged.body["updated_at"], "2000-01-01 00:00:00");

  // A null parent_id is treated as absent: the parent stays 1 and the time stays put.
  auto nullParent = book.put(path, {{"parent_id", nullptr}});
  EXPECT_EQ(nullParent.body["parent_id"], 1);
  EXPECT_EQ(nullParent.body["updated_at"], "2000-01-01 00:00:00");

  auto changed = book.put(path, {{"name", "Hand tools"}, {"active", false}, {"parent_id", 2}});
  ASSERT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body["name"], "Hand tools");
  EXPECT_EQ(changed.body["active"], false);
  EXPECT_EQ(changed.body["parent_id"], 2);
  EXPECT_EQ(changed.body["code"], "6990");
  // A real change moves updated_at, while code, which was not sent, keeps its value.
  EXPECT_NE(changed.body["updated_at"], "2000-01-01 00:00:00");
}

TEST(AccountApi, UpdateChangesTheTypeOfAnAccountWithoutLines) {
  ServedBook book;
  int64_t id = book.postAccount("4990", "Consulting", "expense");
  std::string path = "/api/accounts/" + std::to_string(id);
  // Planting an old time lets the assertion below see that the type change touched updated_at.
  book.exec("UPDATE accounts SET updated_at = '2000-01-01 00:00:00' WHERE id = " +
            std::to_string(id));

  auto changed = book.put(path, {{"account_type", "income"}, {"name", "Consulting fees"}});
  ASSERT_EQ(changed.status, 200) << changed.raw;
  EXPECT_EQ(changed.body["account_type"], "income");
  EXPECT_EQ(changed.body["name"], "Consulting fees");
  EXPECT_NE(changed.body["updated_at"], "2000-01-01 00:00:00");
  EXPECT_EQ(book.get(path).body["account_type"], "income");

  // Naming the type it already has is no change, so lines and the uncategorized account allow it.
  int64_t uncategorized = book.accountId("9000");
  // 9000 is the uncategorized account and 1010 is an account of the seeded chart; each is sent the
  // type it already has.
  for (int64_t same : {uncategorized, book.accountId("1010")}) {
    SCOPED_TRACE(same);
    std::string samePath = "/api/accounts/" + std::to_string(same);
    auto type = book.get(samePath).body["account_type"];
    EXPECT_EQ(book.put(samePath, {{"account_type", type}, {"active", true}}).status, 200);
  }
}

// A type decides the sign of every balance and report line, so an account that already has
// lines keeps its type; the uncategorized account is where imports park, so it stays as it is.
TEST(AccountApi, RefusedTypeChangesAndDeactivationChangeNothing) {
  ServedBook book;
  int64_t used = book.postAccount("6991", "Used", "expense");
  int64_t bank = book.accountId("1010");
  // This entry gives `used` a journal line, which locks its type for the cases below.
  book.postEntry("2026-01-05", "paid", {line(used, 500, 0), line(bank, 0, 500)});
  const std::string uncategorized = std::to_string(book.accountId("9000"));
  struct Case {
    const char* name;
    std::string target;
    std::string body;
    int status;
    std::string message;
  };
  // Conflicts over lines or the uncategorized account answer 409, bad input answers 400, and a
  // missing account 404. The second case shows that a name sent along with a refused type is not
  // applied either.
  const Case kCases[] = {
      {"lines", "/api/accounts/" + std::to_string(used), R"({"account_type":"cogs"})", 409,
       "account " + std::to_string(used) + " has journal lines; its type cannot change"},
      {"lines, with a name too", "/api/accounts/" + std::to_string(used),
       R"({"name":"Renamed","account_type":"cogs"})", 409,
       "account " + std::to_string(used) + " has journal lines; its type cannot change"},
      {"unknown type", "/api/accounts/" + std::to_string(used), R"({"account_type":"bank"})", 400,
       "invalid account_type: bank"},
      {"type in capitals", "/api/accounts/2", R"({"account_type":"Expense"})", 400,
       "invalid account_type: Expense"},
      {"type not text", "/api/accounts/2", R"({"account_type":4})", 400, "invalid JSON"},
      {"uncategorized type", "/api/accounts/" + uncategorized, R"({"account_type":"income"})", 409,
       "the uncategorized account cannot change type or be deactivated"},
      {"uncategorized deactivated", "/api/accounts/" + uncategorized, R"({"active":false})", 409,
       "the uncategorized account cannot change type or be deactivated"},
      {"missing account", "/api/accounts/99999", R"({"account_type":"income"})", 404,
       "account not found"},
  };
  const std::string before = book.bookState();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto reply = book.call("PUT", c.target, c.body);
    EXPECT_EQ(reply.status, c.status) << reply.raw;
    EXPECT_EQ(reply.body["error"], c.message);
  }
  EXPECT_EQ(book.bookState(), before);
}

TEST(AccountApi, MissingAndMalformedRequests) {
  ServedBook book;
  struct Case {
    const char* method;
    const char* target;
    const char* body;
    int status;
    const char* message;
  };
  const Case kCases[] = {
      {"GET", "/api/accounts/abc", "", 400, "invalid id"},
      {"GET", "/api/accounts/99999999999999999999", "", 400, "invalid id"},
      {"PUT", "/api/accounts/1x", "{}", 400, "invalid id"},
      {"GET", "/api/accounts/99999", "", 404, "account not found"},
      {"PUT", "/api/accounts/99999", "{}", 404, "account not found"},
      {"PUT", "/api/accounts/99999", R"({"name":"x"})", 404, "account not found"},
      {"PUT", "/api/accounts/2", R"({"active":"no"})", 400, "invalid JSON"},
      {"PUT", "/api/accounts/2", "{", 400, "invalid JSON"},
      {"GET", "/api/accounts/abc/ledger", "", 400, "invalid id"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " " + c.body);
    auto reply = book.call(c.method, c.target, c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body["error"], c.message);
  }
}

// Three lines on an asset and a liability account: debit 100, debit 50, credit 30. The
// last two entries share a date, so the entry id decides their order.
class LedgerApi : public ::testing::Test {
 protected:
  void SetUp() override {
    asset_ = book_.postAccount("L-ASSET", "Test account", "asset");
    liability_ = book_.postAccount("L-CARD", "Test account", "liability");
    offset_ = book_.postAccount("L-OFFSET", "Test account", "equity");
    lines_.push_back(post("2026-01-05", "Opening", 100, 0, "first"));
    lines_.push_back(post("2026-01-10", "Office rent", 50, 0, "second"));
    lines_.push_back(post("2026-01-10", "Refund", 0, 30, "third"));
  }

  // One entry moving `debit`/`credit` on both accounts against the offset account.
  int64_t post(const std::string& date, const std::string& memo, int64_t debit, int64_t credit,
               const std::string& lineMemo) {
    // The offset line takes twice the opposite amounts so each entry balances: a debit of 100 on
    // both accounts pairs with a credit of 200 on the offset.
    auto entry = book_.postEntry(
        date, memo,
        {line(asset_, debit, credit, lineMemo), line(liability_, debit, credit, lineMemo),
         line(offset_, 2 * credit, 2 * debit)});
    // The first line of the answer is the asset's, which is the id that lines_ records.
    return entry["lines"][0]["id"];
  }

  json ledger(int64_t account, const std::string& query) const {
    auto reply = book_.get("/api/accounts/" + std::to_string(account) + "/ledger" + query);
    EXPECT_EQ(reply.status, 200) << reply.raw;
    return reply.body;
  }

  // Collects the running balance of each returned row, in the order returned.
  static std::vector<int64_t> balances(const json& page) {
    std::vector<int64_t> values;
    for (const auto& row : page["data"]) values.push_back(row["balance"]);
    return values;
  }

  ServedBook book_;
  int64_t asset_ = 0;
  int64_t liability_ = 0;
  int64_t offset_ = 0;
  std::vector<int64_t> lines_;  // the asset account's lines, oldest first
};

TEST_F(LedgerApi, RunningBalancesOnBothOrdersAndPages) {
  struct Case {
    const char* name;
    bool liability;
    const char* query;
    std::vector<int64_t> balances;
    int64_t total;
    int64_t filteredBalance;
  };
  // Asset balances run 100, 100 + 50 = 150, then 150 - 30 = 120, and the liability's are the same
  // with the opposite sign. Descending order shows the same balance on each line, only reversed.
  // Paging, even with the largest int64 values, changes neither total nor filtered_balance.
  const Case kCases[] = {
      {"oldest first", false, "", {100, 150, 120}, 3, 120},
      {"newest first", false, "?sort=desc", {120, 150, 100}, 3, 120},
      {"liability signs", true, "", {-100, -150, -120}, 3, -120},
      {"liability newest first", true, "?sort=desc", {-120, -150, -100}, 3, -120},
      {"page 1 of 2", false, "?per_page=2", {100, 150}, 3, 120},
      {"page 2 of 2", false, "?per_page=2&page=2", {120}, 3, 120},
      {"newest page 1 of 2", false, "?per_page=2&sort=desc", {120, 150}, 3, 120},
      {"newest page 2 of 2", false, "?per_page=2&page=2&sort=desc", {100}, 3, 120},
      {"past the end", false, "?per_page=2&page=3", {}, 3, 120},
      {"huge page", false, "?page=9223372036854775807&per_page=9223372036854775807", {}, 3, 120},
      {"upper-case sort is oldest first", false, "?sort=DESC", {100, 150, 120}, 3, 120},
      {"from after the first line", false, "?from=2026-01-06", {50, 20}, 2, 20},
      {"to", false, "?to=2026-01-09", {100}, 1, 100},
      {"amount on a debit", false, "?amount=50", {50}, 1, 50},
      {"amount on a credit", false, "?amount=30", {-30}, 1, -30},
      {"negative amount", false, "?amount=-50", {}, 0, 0},
      {"unreadable amount", false, "?amount=x", {100, 150, 120}, 3, 120},
      {"entry memo, any case", false, "?memo=RENT", {50}, 1, 50},
      {"line memo", false, "?memo=ir", {100, 70}, 2, 70},
  };
  // Filters restart the running balance over the matching lines only: from 2026-01-06 leaves 50,
  // then 50 - 30 = 20. The memo "ir" matches the line memos "first" and "third", giving 100 and
  // then 70. A credit matched by amount shows as -30.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto page = ledger(c.liability ? liability_ : asset_, c.query);
    EXPECT_EQ(balances(page), c.balances);
    EXPECT_EQ(page["pagination"]["total"], c.total);
    EXPECT_EQ(page["filtered_balance"], c.filteredBalance);
  }
}

TEST_F(LedgerApi, ALineShowsOneBalanceOnEveryPageAndOrder) {
  // Each line's expected balance, keyed by its line id; it must not depend on page size, page or
  // order.
  std::map<int64_t, int64_t> expected = {{lines_[0], 100}, {lines_[1], 150}, {lines_[2], 120}};
  const int lineCount = 3;
  for (int perPage = 1; perPage <= lineCount; ++perPage) {
    for (const char* sort : {"asc", "desc"}) {
      std::vector<int64_t> seen;
      for (int page = 1; page <= lineCount; ++page) {
        SCOPED_TRACE(std::to_string(perPage) + " " + sort + " " + std::to_string(page));
        auto body = ledger(asset_, "?per_page=" + std::to_string(perPage) +
                                       "&page=" + std::to_string(page) + "&sort=" + sort);
        // Counts the rows left from this page on: with 2 per page, page 2 leaves 3 - 2 = 1 row and
        // page 3 leaves none.
        const int left = std::max(0, lineCount - (page - 1) * perPage);
        EXPECT_EQ(body["data"].size(), static_cast<size_t>(std::min(perPage, left)));
        for (const auto& row : body["data"]) {
          EXPECT_EQ(row["balance"], expected[row["line_id"]]);
          seen.push_back(row["line_id"]);
        }
      }
      // The pages together hold every line once, in the asked order.
      std::vector<int64_t> order(lines_.begin(), lines_.end());
      if (std::string_view(sort) == "desc") std::reverse(order.begin(), order.end());
      EXPECT_EQ(seen, order) << perPage << " " << sort;
    }
  }
}

TEST_F(LedgerApi, RowsAndPagingDefaults) {
  // A per_page and page of zero fall back to the defaults, page 1 with 50 per page, as the
  // pagination check below shows.
  auto reply = book_.get("/api/accounts/" + std::to_string(asset_) + "/ledger?per_page=0&page=0");
  auto first = reply.body["data"][0];
  // The raw prefix pins line_id as the first key and entry_id as the second.
  EXPECT_EQ(reply.raw.substr(0, reply.raw.find(",\"date\"")),
            "{\"data\":[{\"line_id\":" + std::to_string(lines_[0]) +
                ",\"entry_id\":" + std::to_string(first["entry_id"].get<int64_t>()));
  EXPECT_EQ(first, json({{"line_id", lines_[0]},
                         {"entry_id", first["entry_id"]},
                         {"date", "2026-01-05"},
                         {"entry_memo", "Opening"},
                         {"line_memo", "first"},
                         {"debit", 100},
                         {"credit", 0},
                         {"balance", 100},
                         {"recon_status", "uncleared"}}));
  EXPECT_NE(reply.raw.find("],\"filtered_balance\":120,\"pagination\":{\"page\":1,\"per_page\":50,"
                           "\"total\":3}}"),
            std::string::npos)
      << reply.raw;

  // An unknown account's ledger is not an error: the data is empty, the balance zero and the total
  // 0.
  auto unknown = book_.get("/api/accounts/99999/ledger");
  EXPECT_EQ(unknown.status, 200);
  EXPECT_EQ(unknown.raw,
            "{\"data\":[],\"filtered_balance\":0,\"pagination\":{\"page\":1,\"per_page\":50,"
            "\"total\":0}}\n");
}

}  // namespace
}  // namespace tallyfox::handler
