// Transfers between two of the book's accounts, imported from both statements, through the
// router on a temporary book: paired in the preview and the commit, merged from the queue,
// undone and deleted.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testutil/db.h"
#include "testutil/served_book.h"

namespace tallyfox::handler {
namespace {

using nlohmann::json;
using testutil::ServedBook;

// One statement file: its format, account code and rows.
struct Statement {
  // Format name sent to both the preview and the commit.
  std::string format;
  // Resolved to an id with book.accountId each time it is sent.
  std::string account;  // code
  std::string csv;
};

// A checking or savings statement of "MM/DD/YYYY,DESCRIPTION,AMOUNT" rows.
Statement bank(const std::string& account, const std::vector<std::string>& rows) {
  // Builds a checking-layout statement. Each row is split at its first and last comma, so a
  // description may itself contain commas. Details, Type and Balance are the same fixed values on
  // every row, so only the sign of Amount tells the direction. For example, "01/10/2026,CHASE
  // CREDIT CRD AUTOPAY,-500.00" becomes "DEBIT,01/10/2026,CHASE CREDIT CRD
  // AUTOPAY,-500.00,ACH_DEBIT,1000.00,,".
  std::string csv = "Details,Posting Date,Description,Amount,Type,Balance,Check or Slip #\n";
  for (const auto& row : rows) {
    const auto first = row.find(',');
    const auto last = row.rfind(',');
    csv += fmt::format("DEBIT,{},{},{},ACH_DEBIT,1000.00,,\n", row.substr(0, first),
                       row.substr(first + 1, last - first - 1), row.substr(last + 1));
  }
  // Checking and savings statements are both read with the chase_checking format.
  return {"chase_checking", account, csv};
}
Statement checking(const std::vector<std::string>& rows) { return bank("1010", rows); }
Statement savings(const std::vector<std::string>& rows) { return bank("1020", rows); }

// A card statement of "MM/DD/YYYY,DESCRIPTION,AMOUNT" rows; a payment is positive.
Statement card(const std::vector<std::string>& rows) {
  // Uses the row date as both transaction and post date, and Type "Sale" on every row, payments
  // included.
  std::string csv = "Transaction Date,Post Date,Description,Category,Type,Amount,Memo\n";
  for (const auto& row : rows) {
    const auto first = row.find(',');
    const auto last = row.rfind(',');
    const std::string date = row.substr(0, first);
    csv += fmt::format("{},{},{},,Sale,{},\n", date, date, row.substr(first + 1, last - first - 1),
                       row.substr(last + 1));
  }
  return {"chase_credit", "2100", csv};
}

// How the commit treats the preview's transfers.
enum class Pairing { kAsTheScreenStarts, kAll, kNone };

class TransferBook {
 public:
  ServedBook::Reply preview(const Statement& statement) const {
    return book.serve(testutil::makeFormRequest(
        "/api/imports/preview",
        {testutil::formField("format", statement.format),
         testutil::formField("account_id", std::to_string(book.accountId(statement.account))),
         testutil::formFile(statement.csv)}));
  }
  json previewRows(const Statement& statement) const {
    auto shown = preview(statement);
    EXPECT_EQ(shown.status, 200) << shown.raw;
    return shown.body["rows"];
  }
  // The commit body for the previewed rows: duplicates and recorded transfers left out, rows
  // on the uncategorized account, transfers paired as `pairing` says.
  json commitBody(const Statement& statement, const json& rows, Pairing pairing) const {
    json sent = json::array();
    for (const auto& row : rows) {
      // value() returns null when the row offers no transfer, so the is_object checks below guard
      // both reads of the offer.
      const json transfer = row.value("transfer", json());
      // A transfer that is already recorded is skipped just like a duplicate. Committing it again
      // would count the money twice, which 1034 checks does not happen.
      const bool recorded = transfer.is_object() && transfer.value("recorded", false);
      json out = {{"date", row["date"]},
                  {"description", row["description"]},
                  {"amount", row["amount"]},
                  {"hash", row["hash"]},
                  {"skip", row["duplicate"].get<bool>() || recorded},
                  {"no_auto_rule", true}};
      // kAll pairs every offer that is not yet recorded. kAsTheScreenStarts pairs only "high"
      // offers, so a "possible" offer lands on the uncategorized account unpaired. kNone pairs
      // nothing.
      const bool pair = transfer.is_object() && !recorded &&
                        (pairing == Pairing::kAll || (pairing == Pairing::kAsTheScreenStarts &&
                                                      transfer["confidence"] == "high"));
      // pair_line_id names the other statement's line. The commit checks it again at commit time
      // (see 1038).
      if (pair) out["pair_line_id"] = transfer["line_id"];
      sent.push_back(out);
    }
    return {{"format", statement.format},
            {"account_id", book.accountId(statement.account)},
            {"filename", "statement.csv"},
            {"rows", sent}};
  }
  ServedBook::Reply commit(const json& body) const {
    // Sends the dumped body through call(), so a test can change the JSON before it goes out.
    return book.call("POST", "/api/imports/commit", body.dump());
  }
  // Previews and commits the statement; returns the commit's answer.
  json accept(const Statement& statement, Pairing pairing = Pairing::kAsTheScreenStarts) const {
    // Fails the test on a non-201 status but still returns the body. Callers read "id" from it.
    auto stored = commit(commitBody(statement, previewRows(statement), pairing));
    EXPECT_EQ(stored.status, 201) << stored.raw;
    return stored.body;
  }

  // Entries with a line on each of the two accounts.
  int entriesBetween(const std::string& a, const std::string& b) const {
    // Counts entries that have a line on each of the two accounts. A correctly paired transfer
    // gives exactly 1.
    return std::stoi(book.text(fmt::format(
        "SELECT COUNT(*) FROM journal_entries je WHERE EXISTS (SELECT 1 FROM journal_lines WHERE "
        "entry_id = je.id AND account_id = {}) AND EXISTS (SELECT 1 FROM journal_lines WHERE "
        "entry_id = je.id AND account_id = {})",
        book.accountId(a), book.accountId(b))));
  }
  // Debits less credits of the account's lines.
  int64_t net(const std::string& code) const {
    // Returns 0 for an account with no lines, thanks to COALESCE. After the 500.00 autopay is
    // paired, net("1010") is -50000 and net("2100") is 50000.
    return std::stoll(
        book.text("SELECT COALESCE(SUM(debit - credit), 0) FROM journal_lines WHERE account_id = " +
                  std::to_string(book.accountId(code))));
  }
  std::string unbalancedEntries() const {
    // Ids of entries whose debits and credits differ, joined by commas. An empty string means
    // every entry balances.
    return book.text(
        "SELECT COALESCE(group_concat(entry_id), '') FROM (SELECT entry_id FROM journal_lines "
        "GROUP BY entry_id HAVING SUM(debit) <> SUM(credit))");
  }
  // After one transfer of `cents` from `from` to `to`: one entry between them, nothing left on
  // the uncategorized account, every entry balanced.
  void expectOneTransfer(const std::string& from, const std::string& to, int64_t cents) const {
    EXPECT_EQ(entriesBetween(from, to), 1);
    EXPECT_EQ(net(from), -cents);
    EXPECT_EQ(net(to), cents);
    // Nothing is left on account 9000, the uncategorized account, once the two halves have become
    // one entry.
    EXPECT_EQ(net("9000"), 0);
    EXPECT_EQ(unbalancedEntries(), "");
  }
  int64_t queueLine(const std::string& memo) const {
    // The line on the uncategorized account whose entry has exactly this memo. Callers expect
    // exactly one such line.
    return std::stoll(book.text(
        "SELECT jl.id FROM journal_lines jl JOIN journal_entries je ON je.id = jl.entry_id "
        "WHERE jl.account_id = " +
        std::to_string(book.accountId("9000")) + " AND je.memo = '" + memo + "'"));
  }

  ServedBook book;
};

// Shared pair: a 500.00 autopay out of checking on Jan 10 and a 500.00 card payment on Jan 12.
// That is two days apart, with transfer words on both sides, so it is offered as "high".
const Statement kCheckingAutopay = checking({"01/10/2026,CHASE CREDIT CRD AUTOPAY,-500.00"});
const Statement kCardPayment = card({"01/12/2026,PAYMENT THANK YOU,500.00"});

TEST(ImportTransfers, TheSecondStatementCompletesTheFirstStatementsEntry) {
  struct Case {
    const char* name;
    Statement first, second;
    // nullptr means the second row must come back with no transfer key at all.
    const char* confidence;  // nullptr: no transfer is offered
    std::string from, to;    // the transfer's accounts, money leaving `from`
    // Stays 0 in the cases where no transfer is offered.
    int64_t cents = 0;
  };
  // The boundaries these cases fix: five days apart is still paired but six days is not; amounts
  // must match to the cent; both rows going the same way is never a transfer; and a transfer word
  // found only on one side, or only inside a longer word, lowers the offer to "possible".
  const Case kCases[] = {
      {"checking then card", kCheckingAutopay, kCardPayment, "high", "1010", "2100", 50000},
      {"card then checking", kCardPayment, kCheckingAutopay, "high", "1010", "2100", 50000},
      {"checking to savings", checking({"01/05/2026,ONLINE TRANSFER TO SAV 8812,-1000.00"}),
       savings({"01/06/2026,ONLINE TRANSFER FROM CHK 4410,1000.00"}), "high", "1010", "1020",
       100000},
      {"five days apart", kCheckingAutopay, card({"01/15/2026,PAYMENT THANK YOU,500.00"}), "high",
       "1010", "2100", 50000},
      {"same amount and date without transfer words",
       checking({"01/03/2026,GROCERY MART 22,-20.00"}), card({"01/05/2026,GROCERY MART,20.00"}),
       "possible", "1010", "2100", 2000},
      {"a transfer word on one side only",
       checking({"01/03/2026,Zelle payment to CONTRACTOR JOE,-300.00"}),
       card({"01/04/2026,HARDWARE DEPOT,300.00"}), "possible", "1010", "2100", 30000},
      {"a word inside another word is no transfer word",
       checking({"01/03/2026,CARDINAL FLOWERS,-45.00"}), card({"01/04/2026,TRANSFERS INC,45.00"}),
       "possible", "1010", "2100", 4500},
      {"amounts a cent apart", kCheckingAutopay, card({"01/12/2026,PAYMENT THANK YOU,499.99"}),
       nullptr},
      {"six days apart", kCheckingAutopay, card({"01/16/2026,PAYMENT THANK YOU,500.00"}), nullptr},
      {"the same side twice", kCheckingAutopay, card({"01/12/2026,PAYMENT THANK YOU,-500.00"}),
       nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TransferBook t;
    // The first statement is committed alone, so its row stays on the uncategorized account for
    // the second statement to find.
    t.accept(c.first);
    const json rows = t.previewRows(c.second);
    ASSERT_EQ(rows.size(), 1u);
    if (c.confidence == nullptr) {
      EXPECT_FALSE(rows[0].contains("transfer")) << rows[0].dump();
      continue;
    }
    ASSERT_TRUE(rows[0].contains("transfer")) << rows[0].dump();
    const json& transfer = rows[0]["transfer"];
    EXPECT_EQ(transfer["confidence"], c.confidence);
    // The offer points at the first statement's account, which holds the half being completed.
    EXPECT_EQ(transfer["account_id"], t.book.accountId(c.first.account));
    EXPECT_FALSE(transfer.contains("recorded"));
    // kAll, so the "possible" cases are paired as well.
    auto stored = t.commit(t.commitBody(c.second, rows, Pairing::kAll));
    ASSERT_EQ(stored.status, 201) << stored.raw;
    EXPECT_EQ(stored.body["transfers_paired"], 1);
    EXPECT_EQ(stored.body["row_count"], 1);
    EXPECT_EQ(stored.body["auto_categorized"], 0);
    // Money leaves checking in every case with an offer, which is why `from` is always 1010.
    t.expectOneTransfer(c.from, c.to, c.cents);
    // Both statements' rows are known: importing either again offers nothing new.
    for (const Statement* again : {&c.first, &c.second})
      EXPECT_TRUE(t.previewRows(*again)[0]["duplicate"].get<bool>());
  }
}

TEST(ImportTransfers, LinesThatAreNoTransferHalfAreNotOffered) {
  struct Case {
    const char* name;
    std::function<void(TransferBook&)> prepare;  // after the card statement's import
  };
  const Case kCases[] = {
      {"the card import was read with the old card sign",
       [](TransferBook& t) {
         // Marks the latest import, the card statement's, as read with the old card sign. Its
         // lines then no longer count as transfer halves.
         t.book.exec(
             "INSERT OR REPLACE INTO settings (key, value) VALUES "
             "('chase_credit_old_sign_through_import', (SELECT MAX(id) FROM imports))");
       }},
      {"the card is a placeholder",
       [](TransferBook& t) {
         // A placeholder account cannot be offered as the other half.
         t.book.exec("UPDATE accounts SET placeholder = 1 WHERE code = '2100'");
       }},
      {"the card's line is no longer recorded",
       [](TransferBook& t) { t.book.exec("DELETE FROM import_hashes"); }},
      {"the row is a duplicate",
       [](TransferBook& t) { t.accept(kCheckingAutopay, Pairing::kNone); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TransferBook t;
    t.accept(kCardPayment);
    // The offer is checked before `prepare`, so each case shows that its own change is what
    // removes it.
    ASSERT_TRUE(t.previewRows(kCheckingAutopay)[0].contains("transfer"));
    c.prepare(t);
    const json row = t.previewRows(kCheckingAutopay)[0];
    EXPECT_FALSE(row.contains("transfer")) << row.dump();
  }
}

TEST(ImportTransfers, ThePreviewShowsTheOtherHalfWithItsKeysInOrder) {
  TransferBook t;
  t.accept(kCheckingAutopay);
  // The latest entry is the autopay's, since only one import has been made.
  const std::string entry = t.book.text("SELECT MAX(id) FROM journal_entries");
  const int64_t line = t.queueLine("CHASE CREDIT CRD AUTOPAY");
  auto shown = t.preview(kCardPayment);
  ASSERT_EQ(shown.status, 200);
  // Fixes the key order of the offer. The four closing braces in the fmt string come out as two:
  // one closes the transfer, one closes the row.
  const std::string expected =
      fmt::format(R"("duplicate":false,"transfer":{{"entry_id":{},"line_id":{},"account_id":{},)"
                  R"("account_name":"Checking","date":"2026-01-10",)"
                  R"("memo":"CHASE CREDIT CRD AUTOPAY","confidence":"high"}}}})",
                  entry, line, t.book.accountId("1010"));
  EXPECT_NE(shown.raw.find(expected), std::string::npos) << shown.raw;
}

TEST(ImportTransfers, ConfidenceIsHighOnAccountDigitsOrTheUsersRules) {
  struct Case {
    const char* name;
    std::function<void(TransferBook&)> prepare;
    const char* confidence;
  };
  // Neither memo has a transfer word, so with nothing else the offer is "possible".
  const Statement first = checking({"01/03/2026,ACME 77 DEBIT,-80.00"});
  const Statement second = card({"01/04/2026,RECEIVED WITH THANKS,80.00"});
  const Case kCases[] = {
      {"nothing points to a transfer", [](TransferBook&) {}, "possible"},
      {"the card's four last digits in a memo",
       [](TransferBook& t) {
         // "0077" does not appear as four digits in "ACME 77 DEBIT", so the offer stays
         // "possible".
         t.book.exec("UPDATE accounts SET name = 'Card 0077' WHERE code = '2100'");
       },
       "possible"},
      {"the checking account's four last digits in a memo",
       [](TransferBook& t) {
         // The checking name does not end in four digits, so "1077" in the memo raises nothing.
         t.book.exec("UPDATE accounts SET name = 'Checking ACME77' WHERE code = '1010'");
         t.book.exec("UPDATE journal_entries SET memo = 'ACME 1077 DEBIT'");
       },
       "possible"},
      {"four digits ending an account name, found in a memo",
       [](TransferBook& t) {
         // The card name ends in the four digits "9077", and the checking entry's memo contains
         // them, so the offer becomes "high".
         t.book.exec("UPDATE accounts SET name = 'Card x9077' WHERE code = '2100'");
         t.book.exec("UPDATE journal_entries SET memo = 'ACME 9077 DEBIT'");
       },
       "high"},
      {"the row's rule names the other account",
       [](TransferBook& t) {
         // A rule sends the card row's memo to checking, the other half's account, which raises
         // the offer to "high".
         t.book.exec(
             fmt::format("INSERT INTO categorize_rules (normalized_memo, account_id) "
                         "VALUES ('RECEIVED WITH THANKS', {})",
                         t.book.accountId("1010")));
       },
       "high"},
      {"the other entry's rule names the imported account",
       [](TransferBook& t) {
         t.book.exec(
             fmt::format("INSERT INTO categorize_rules (normalized_memo, account_id) "
                         "VALUES ('ACME 77 DEBIT', {})",
                         t.book.accountId("2100")));
       },
       "high"},
      {"a rule naming a third account",
       [](TransferBook& t) {
         // A rule pointing at an account that is neither side of the transfer does not raise the
         // offer.
         t.book.exec(
             fmt::format("INSERT INTO categorize_rules (normalized_memo, account_id) "
                         "VALUES ('RECEIVED WITH THANKS', {})",
                         t.book.accountId("6500")));
       },
       "possible"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TransferBook t;
    t.accept(first);
    c.prepare(t);
    const json rows = t.previewRows(second);
    ASSERT_TRUE(rows[0].contains("transfer")) << rows[0].dump();
    EXPECT_EQ(rows[0]["transfer"]["confidence"], c.confidence);
  }
}

TEST(ImportTransfers, EqualPaymentsInOneFilePairDifferentLinesNearestFirst) {
  TransferBook t;
  // Two autopays on Jan 5 (with different memos) and one on Jan 20, all 100.00. Their three lines
  // on account 9000, in id order, become `lines`.
  t.accept(checking({"01/05/2026,CARD AUTOPAY,-100.00", "01/05/2026,CARD AUTOPAY WEB,-100.00",
                     "01/20/2026,CARD AUTOPAY,-100.00"}));
  const std::string lines =
      t.book.text("SELECT group_concat(id) FROM (SELECT id FROM journal_lines WHERE account_id = " +
                  std::to_string(t.book.accountId("9000")) + " ORDER BY id)");
  // Card payments on Jan 19 and on Jan 6 (twice). Each row must take a different line, the one
  // nearest in date: the Jan 19 payment takes the Jan 20 line, one day away, and the two Jan 6
  // payments take the two Jan 5 lines in row order.
  const json rows = t.previewRows(
      card({"01/19/2026,PAYMENT THANK YOU,100.00", "01/06/2026,PAYMENT THANK YOU,100.00",
            "01/06/2026,PAYMENT - THANK YOU,100.00"}));
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::string> paired;
  ASSERT_TRUE(rows[0].contains("transfer") && rows[1].contains("transfer") &&
              rows[2].contains("transfer"))
      << rows.dump();
  for (const auto& row : rows)
    paired.push_back(std::to_string(row["transfer"]["line_id"].get<int64_t>()));
  // The 19th takes the 20th's line; the two rows of the 6th take the 5th's lines, lowest first.
  const auto ids = fmt::format("{},{},{}", paired[1], paired[2], paired[0]);
  EXPECT_EQ(ids, lines);

  auto stored = t.commit(t.commitBody(
      card({"01/19/2026,PAYMENT THANK YOU,100.00", "01/06/2026,PAYMENT THANK YOU,100.00",
            "01/06/2026,PAYMENT - THANK YOU,100.00"}),
      rows, Pairing::kAll));
  ASSERT_EQ(stored.status, 201) << stored.raw;
  EXPECT_EQ(stored.body["transfers_paired"], 3);
  EXPECT_EQ(t.entriesBetween("1010", "2100"), 3);
  EXPECT_EQ(t.net("9000"), 0);
  // Three payments of 100.00 each into the card.
  EXPECT_EQ(t.net("2100"), 30000);
  EXPECT_EQ(t.unbalancedEntries(), "");
}

TEST(ImportTransfers, ATransferAlreadyInTheBookIsMarkedRecorded) {
  struct Case {
    const char* name;
    std::function<void(TransferBook&)> record;
  };
  const Case kCases[] = {
      {"categorized to the card by hand",
       [](TransferBook& t) {
         // Imports the autopay, then moves its queue line to the card by hand, so the transfer is
         // complete before the card statement is read.
         t.accept(kCheckingAutopay);
         auto moved = t.book.patch(
             "/api/uncategorized/" + std::to_string(t.queueLine("CHASE CREDIT CRD AUTOPAY")),
             {{"account_id", t.book.accountId("2100")}});
         ASSERT_EQ(moved.status, 200) << moved.raw;
       }},
      {"entered by hand",
       [](TransferBook& t) {
         // The same transfer typed in by hand on Jan 11, debiting the card and crediting checking.
         t.book.postEntry(
             "2026-01-11", "card payment",
             {{{"account_id", t.book.accountId("2100")}, {"debit", 50000}, {"credit", 0}},
              {{"account_id", t.book.accountId("1010")}, {"debit", 0}, {"credit", 50000}}});
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TransferBook t;
    c.record(t);
    // The only line on the card; the offer must point at it.
    const std::string cardLine = t.book.text("SELECT id FROM journal_lines WHERE account_id = " +
                                             std::to_string(t.book.accountId("2100")));
    auto shown = t.preview(kCardPayment);
    // recorded comes after confidence and is the offer's last key.
    EXPECT_NE(shown.raw.find(R"("confidence":"high","recorded":true}})"), std::string::npos)
        << shown.raw;
    const json rows = shown.body["rows"];
    ASSERT_TRUE(rows[0].contains("transfer")) << rows[0].dump();
    EXPECT_EQ(std::to_string(rows[0]["transfer"]["line_id"].get<int64_t>()), cardLine);
    EXPECT_EQ(rows[0]["transfer"]["confidence"], "high");
    EXPECT_EQ(rows[0]["transfer"]["recorded"], true);
    // Left out as the screen does, the transfer stays counted once.
    t.accept(kCardPayment);
    t.expectOneTransfer("1010", "2100", 50000);
  }
}

TEST(ImportTransfers, ALineThatNoLongerPairsFailsTheWholeCommit) {
  struct Case {
    const char* name;
    std::function<void(TransferBook&, json&)> spoil;  // changes the book or the request
    int row;                                          // the failing row, from 1
  };
  // Row 1 is an ordinary purchase and row 2 the payment that pairs with the autopay. Only row 2
  // carries pair_line_id.
  const Statement statement =
      card({"01/02/2026,OFFICE SHOP,-25.00", "01/12/2026,PAYMENT THANK YOU,500.00"});
  const Case kCases[] = {
      {"categorized since the preview",
       [](TransferBook& t, json&) {
         // Moves the autopay's queue line to account 6500, so it is no longer on the uncategorized
         // account.
         t.book.patch(
             "/api/uncategorized/" + std::to_string(t.queueLine("CHASE CREDIT CRD AUTOPAY")),
             {{"account_id", t.book.accountId("6500")}});
       },
       2},
      {"amount changed since the preview",
       [](TransferBook& t, json&) {
         // Adds one cent to every debit and every credit. The entries still balance, but the line
         // no longer equals 50000.
         t.book.exec("UPDATE journal_lines SET debit = debit + 1 WHERE debit > 0");
         t.book.exec("UPDATE journal_lines SET credit = credit + 1 WHERE credit > 0");
       },
       2},
      {"no such line", [](TransferBook&, json& body) { body["rows"][1]["pair_line_id"] = 999999; },
       2},
      {"named by two rows",
       [](TransferBook&, json& body) {
         // Row 1 claims the same line and is given the matching amount. Row 1 takes the line
         // first, so row 2 is the one that fails.
         body["rows"][0]["pair_line_id"] = body["rows"][1]["pair_line_id"];
         body["rows"][0]["amount"] = 50000;
       },
       2},
      {"a line of the other side",
       [](TransferBook& t, json& body) {
         // A checking line is the entry's other side, not its uncategorized half.
         body["rows"][1]["pair_line_id"] =
             std::stoll(t.book.text("SELECT id FROM journal_lines WHERE account_id = " +
                                    std::to_string(t.book.accountId("1010"))));
       },
       2},
      {"an entry made by hand",
       [](TransferBook& t, json& body) {
         // This manual entry's line on account 9000 has the right amount and side, but it was not
         // written by an import.
         auto entry = t.book.postEntry(
             "2026-01-12", "by hand",
             {{{"account_id", t.book.accountId("9000")}, {"debit", 50000}, {"credit", 0}},
              {{"account_id", t.book.accountId("1010")}, {"debit", 0}, {"credit", 50000}}});
         body["rows"][1]["pair_line_id"] = entry["lines"][0]["id"];
       },
       2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TransferBook t;
    t.accept(kCheckingAutopay);
    json body = t.commitBody(statement, t.previewRows(statement), Pairing::kAll);
    ASSERT_TRUE(body["rows"][1].contains("pair_line_id"));
    c.spoil(t, body);
    const std::string before = t.book.wholeBookState();
    auto refused = t.commit(body);
    EXPECT_EQ(refused.status, 409) << refused.raw;
    // The id is read after `spoil`, so cases that rewrite pair_line_id expect the new id in the
    // message.
    const int64_t line = body["rows"][c.row - 1]["pair_line_id"];
    EXPECT_EQ(
        refused.body,
        (json{{"error", fmt::format("row {}: line {} can no longer be paired", c.row, line)}}));
    // The whole commit is undone, row 1's purchase included.
    EXPECT_EQ(t.book.wholeBookState(), before);
  }
}

TEST(ImportTransfers, PairingTeachesTheOtherStatementsMemo) {
  TransferBook t;
  t.accept(kCheckingAutopay);
  t.accept(kCardPayment);
  // The next checking statement's autopay of another amount goes to the card directly.
  const Statement next = checking({"02/10/2026,CHASE CREDIT CRD AUTOPAY,-725.50"});
  // Pairing taught a rule sending the checking memo to the card. The next autopay, of a different
  // amount and with no card half to pair, is offered that account through auto_account_id.
  const json rows = t.previewRows(next);
  EXPECT_FALSE(rows[0].contains("transfer"));
  EXPECT_EQ(rows[0]["auto_account_id"], t.book.accountId("2100"));
  json body = t.commitBody(next, rows, Pairing::kNone);
  // Lets the commit apply the rule; the commitBody default would block it.
  body["rows"][0]["no_auto_rule"] = false;
  auto stored = t.commit(body);
  ASSERT_EQ(stored.status, 201) << stored.raw;
  EXPECT_EQ(stored.body["auto_categorized"], 1);
  EXPECT_EQ(stored.body["transfers_paired"], 0);
  EXPECT_EQ(t.entriesBetween("1010", "2100"), 2);
  EXPECT_EQ(t.net("2100"), 50000 + 72550);
  EXPECT_EQ(t.net("9000"), 0);
  // The card's next statement finds that payment recorded already.
  const json payment = t.previewRows(card({"02/11/2026,PAYMENT THANK YOU,725.50"}))[0];
  ASSERT_TRUE(payment.contains("transfer")) << payment.dump();
  EXPECT_EQ(payment["transfer"]["recorded"], true);
}

TEST(ImportTransfers, UndoingEitherImportKeepsTheOtherWhole) {
  TransferBook t;
  const int64_t checkingImport = t.accept(kCheckingAutopay)["id"];
  // State with only the checking import; the card undo at 1146 must return to it exactly.
  const std::string afterChecking = t.book.bookState();
  const int64_t cardImport = t.accept(kCardPayment)["id"];
  // The card line belongs to the checking import's entry, because the card import completed that
  // entry instead of writing its own.
  const std::string entry = t.book.text("SELECT entry_id FROM journal_lines WHERE account_id = " +
                                        std::to_string(t.book.accountId("2100")));

  auto refused = t.book.call("DELETE", "/api/imports/" + std::to_string(checkingImport));
  EXPECT_EQ(refused.status, 409);
  // Undoing the checking import is refused while the card import still holds half of its entry;
  // the message names the import to undo first.
  EXPECT_EQ(refused.body["error"],
            fmt::format("entry {} of import {} is paired with import {}; undo import {} first",
                        entry, checkingImport, cardImport, cardImport));
  t.expectOneTransfer("1010", "2100", 50000);

  // The card import wrote no entry of its own: its undo hands the line back to the queue.
  auto undone = t.book.call("DELETE", "/api/imports/" + std::to_string(cardImport));
  ASSERT_EQ(undone.status, 200) << undone.raw;
  EXPECT_EQ(undone.body["entries_deleted"], 0);
  EXPECT_EQ(t.book.bookState(), afterChecking);
  // Only the checking row's hash record is left.
  EXPECT_EQ(t.book.text("SELECT COUNT(*) FROM import_hashes"), "1");
  EXPECT_FALSE(t.previewRows(kCardPayment)[0]["duplicate"].get<bool>());
  EXPECT_TRUE(t.previewRows(kCheckingAutopay)[0]["duplicate"].get<bool>());

  // Paired again, the checking import goes once the card import is gone.
  const int64_t again = t.accept(kCardPayment)["id"];
  EXPECT_EQ(t.book.call("DELETE", "/api/imports/" + std::to_string(again)).status, 200);
  auto checkingUndone = t.book.call("DELETE", "/api/imports/" + std::to_string(checkingImport));
  ASSERT_EQ(checkingUndone.status, 200) << checkingUndone.raw;
  EXPECT_EQ(t.book.text("SELECT COUNT(*) FROM journal_entries"), "0");
  EXPECT_EQ(t.book.text("SELECT COUNT(*) FROM import_hashes"), "0");
}

TEST(ImportTransfers, TheQueueMergesHalvesImportedBeforePairing) {
  TransferBook t;
  const int64_t checkingImport = t.accept(kCheckingAutopay)["id"];
  // kNone leaves each half on the uncategorized account in its own entry, so the queue has to
  // merge them.
  const int64_t cardImport = t.accept(kCardPayment, Pairing::kNone)["id"];
  const int64_t autopay = t.queueLine("CHASE CREDIT CRD AUTOPAY");
  const int64_t payment = t.queueLine("PAYMENT THANK YOU");
  const std::string paymentEntry =
      t.book.text("SELECT entry_id FROM journal_lines WHERE id = " + std::to_string(payment));
  const std::string autopayEntry =
      t.book.text("SELECT entry_id FROM journal_lines WHERE id = " + std::to_string(autopay));

  auto queue = t.book.get("/api/uncategorized");
  ASSERT_EQ(queue.status, 200);
  ASSERT_EQ(queue.body.size(), 2u);
  // Newest first: the card's payment, then the checking autopay; each hints at the other.
  const std::string hint =
      fmt::format(R"({{"line_id":{},"entry_id":{},"date":"2026-01-12","memo":"PAYMENT THANK YOU",)"
                  R"("amount":50000,"bank_account":"Credit Card","bank_account_id":{},)"
                  R"("transfer_hint":{{"line_id":{},"entry_id":{},"account_id":{},)"
                  R"("account_name":"Checking","date":"2026-01-10"}}}},)",
                  payment, paymentEntry, t.book.accountId("2100"), autopay, autopayEntry,
                  t.book.accountId("1010"));
  // Skips the opening "[" and checks the first queue item exactly: the card payment, with a hint
  // pointing at the checking autopay.
  EXPECT_EQ(queue.raw.substr(1, hint.size()), hint);
  // The second item, the autopay, hints back at the payment.
  EXPECT_EQ(queue.body[1]["transfer_hint"]["line_id"], payment);
  EXPECT_EQ(queue.body[1]["transfer_hint"]["entry_id"], std::stoll(paymentEntry));
  EXPECT_EQ(queue.body[1]["transfer_hint"]["account_name"], "Credit Card");

  // Merges the payment into the autopay's entry.
  auto merged = t.book.post("/api/uncategorized/" + std::to_string(autopay) + "/pair",
                            {{"line_id", payment}});
  ASSERT_EQ(merged.status, 200) << merged.raw;
  EXPECT_EQ(merged.raw, "{\"status\":\"ok\"}\n");
  t.expectOneTransfer("1010", "2100", 50000);
  // The payment's own entry is deleted, and the card import's hash record now points at the
  // autopay line.
  EXPECT_EQ(t.book.text("SELECT COUNT(*) FROM journal_entries WHERE id = " + paymentEntry), "0");
  EXPECT_EQ(t.book.text("SELECT group_concat(journal_line_id) FROM import_hashes WHERE import_id "
                        "= " +
                        std::to_string(cardImport)),
            std::to_string(autopay));
  EXPECT_EQ(t.book.get("/api/uncategorized").raw, "[]\n");
  // The checking memo learned the card.
  EXPECT_EQ(t.book.text("SELECT account_id FROM categorize_rules WHERE normalized_memo = "
                        "'CHASE CREDIT CRD AUTOPAY'"),
            std::to_string(t.book.accountId("2100")));

  // The same merge again is refused, and the message names the autopay line.
  auto again = t.book.post("/api/uncategorized/" + std::to_string(autopay) + "/pair",
                           {{"line_id", payment}});
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body, (json{{"error", fmt::format("line {} can no longer be paired", autopay)}}));

  // The merged statement's import undoes first, handing the line back to the queue.
  EXPECT_EQ(t.book.call("DELETE", "/api/imports/" + std::to_string(checkingImport)).status, 409);
  // Undoing the card import puts the autopay line back on account 9000: 50000 there, nothing on
  // the card, every entry balanced.
  ASSERT_EQ(t.book.call("DELETE", "/api/imports/" + std::to_string(cardImport)).status, 200);
  EXPECT_EQ(t.net("9000"), 50000);
  EXPECT_EQ(t.net("2100"), 0);
  EXPECT_EQ(t.unbalancedEntries(), "");
}

TEST(ImportTransfers, MergeRefusesHalvesThatNoLongerMatch) {
  struct Case {
    const char* name;
    Statement other;
    bool moveOtherAway;
  };
  // The refusals: amounts 1.00 apart; both lines on the same side; and the payment moved straight
  // to 6500 by SQL.
  const Case kCases[] = {
      {"another amount", card({"01/12/2026,PAYMENT THANK YOU,499.00"}), false},
      {"the same side", card({"01/12/2026,PAYMENT THANK YOU,-500.00"}), false},
      {"categorized since", kCardPayment, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TransferBook t;
    t.accept(kCheckingAutopay);
    t.accept(c.other, Pairing::kNone);
    const int64_t autopay = t.queueLine("CHASE CREDIT CRD AUTOPAY");
    const int64_t payment = t.queueLine("PAYMENT THANK YOU");
    if (c.moveOtherAway)
      t.book.exec(
          "UPDATE journal_lines SET account_id = " + std::to_string(t.book.accountId("6500")) +
          " WHERE id = " + std::to_string(payment));
    const std::string before = t.book.wholeBookState();
    auto refused = t.book.post("/api/uncategorized/" + std::to_string(autopay) + "/pair",
                               {{"line_id", payment}});
    EXPECT_EQ(refused.status, 409) << refused.raw;
    // The error names the other line, the payment.
    EXPECT_EQ(refused.body["error"], fmt::format("line {} can no longer be paired", payment));
    EXPECT_EQ(t.book.wholeBookState(), before);
  }
}

TEST(ImportTransfers, DeletingAPairedEntryUnlinksBothStatementsRecords) {
  TransferBook t;
  t.accept(kCheckingAutopay);
  t.accept(kCardPayment);
  const std::string entry = t.book.text("SELECT MAX(id) FROM journal_entries");
  ASSERT_EQ(t.book.call("DELETE", "/api/journal-entries/" + entry).status, 200);
  // COUNT(journal_line_id) counts only non-null links. "2:0" means both statements' hash records
  // are kept, with neither still linked to a line.
  EXPECT_EQ(t.book.text("SELECT COUNT(*) || ':' || COUNT(journal_line_id) FROM import_hashes"),
            "2:0");
  EXPECT_EQ(t.book.text("PRAGMA foreign_key_check"), "");
  // Both rows stay known.
  EXPECT_TRUE(t.previewRows(kCardPayment)[0]["duplicate"].get<bool>());
  EXPECT_TRUE(t.previewRows(kCheckingAutopay)[0]["duplicate"].get<bool>());
}

}  // namespace
}  // namespace tallyfox::handler
