/*
 * Checks that computeHash matches fixed SHA-256 digests, and that CheckDuplicates finds recorded
 * hashes in a seeded book whatever the batch size.
 */
#include "store/import_store.h"

#include <gtest/gtest.h>

#include "db/open.h"
#include "seed/chart_of_accounts.h"
#include "testutil/temp_dir.h"

namespace tallyfox::store {
namespace {

TEST(ComputeHash, IsTheSha256OfTheRowText) {
  struct Case {
    const char* name;
    int64_t account;
    const char* date;
    const char* description;
    int64_t amount;
    const char* hash;
  };
  // The second case expects the first case's digest, so surrounding whitespace on the description
  // must not change the hash; the third differs from the first only in the account field.
  const Case kCases[] = {
      {"12|2024-01-05|COFFEE SHOP|-450", 12, "2024-01-05", "COFFEE SHOP", -450,
       "5894f043a425838fb9aa6f8005e930f19b6100ca1e0ee7a240dac75a4335b2d4"},
      {"description trimmed", 12, "2024-01-05", " \t COFFEE SHOP\xC2\xA0\n", -450,
       "5894f043a425838fb9aa6f8005e930f19b6100ca1e0ee7a240dac75a4335b2d4"},
      {"account 0", 0, "2024-01-05", "COFFEE SHOP", -450,
       "f91d11460c0f4d3f75a8e028dfde1b325e301170daedd7f95c947c52ad39161b"},
      {"UTF-8 bytes as they are", 3, "2024-02-01", "Caf\xC3\xA9 \xE2\x98\x95", 123456789,
       "f9e51e16b50eb8064c32111c673659538f2aa019a327b93617b965207f00ebcd"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(computeHash(c.account, c.date, c.description, c.amount), c.hash);
  }
}

TEST(CheckDuplicates, FindsTheHashesEarlierImportsRecorded) {
  testutil::TempDir dir;
  auto db = db::Open(dir.file("book.db"));
  ASSERT_TRUE(db.has_value()) << db.error().message;
  ASSERT_TRUE(seed::SeedAccounts(**db).has_value());
  {
    auto conn = (*db)->acquire();
    ASSERT_TRUE(conn.has_value());
    // The hash rows name import 1, relying on the import just inserted getting id 1 in a fresh
    // book.
    ASSERT_TRUE((*conn)
                    ->exec("INSERT INTO imports (filename, account_id, format) "
                           "VALUES ('a.csv', (SELECT id FROM accounts WHERE code = '1010'), "
                           "'generic');"
                           "INSERT INTO import_hashes (import_id, line_hash) VALUES "
                           "(1, 'h1'), (1, 'h3'), (1, 'h9')")
                    .has_value());
  }
  auto rules = std::make_shared<const RuleStore>(*db);
  // Duplicate h1 and the unrecorded h2, h4 and h5 test that the answer is a set holding only
  // recorded hashes.
  const std::vector<std::string> hashes = {"h1", "h2", "h3", "h1", "h4", "h5", "h9"};
  // Sizes 1, 2 and 3 split the seven hashes over several lookups, and 500 takes them in one; the
  // answer must be the same either way.
  for (size_t batch : {1, 2, 3, 500}) {
    SCOPED_TRACE(batch);
    auto found = ImportStore(*db, rules, batch).CheckDuplicates(hashes);
    ASSERT_TRUE(found.has_value()) << found.error().message;
    EXPECT_EQ(*found, (std::unordered_set<std::string>{"h1", "h3", "h9"}));
  }
  // An empty input gives an empty set, not an error.
  EXPECT_TRUE(ImportStore(*db, rules).CheckDuplicates({}).value().empty());
  (*db)->close();
}

}  // namespace
}  // namespace tallyfox::store
