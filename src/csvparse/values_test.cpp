/*
 * Tests parseDate and parseDollars against tables of inputs. The date tables cover the accepted
 * shapes and their YYYY-MM-DD form, slashed dates under each DateOrder, and rejected texts with
 * their exact message. The dollar tables cover amounts with the cents they round to, and rejected
 * amounts with their message.
 */
#include "csvparse/values.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tallyfox::csvparse {
namespace {

TEST(ParseDate, ReadsTheFourPatterns) {
  struct Case {
    std::string_view text;
    const char* date;
  };
  // The padded cases show that leading and trailing white space are trimmed, including a non-ASCII
  // space. The leap days show that real calendar dates are required: 2024 and 2000 pass here,
  // while 2023 and 1900 are refused below.
  const Case kCases[] = {
      {"01/05/2024", "2024-01-05"},
      {"1/5/2024", "2024-01-05"},
      {"12/31/2024", "2024-12-31"},
      {"1/15/2024", "2024-01-15"},
      {"10/5/2024", "2024-10-05"},
      {"2024-01-05", "2024-01-05"},
      {"2024-01-05 23:59:59", "2024-01-05"},
      {"2024-01-05 00:00:00", "2024-01-05"},
      {"  2024-01-05\t", "2024-01-05"},
      {"\xC2\xA0"
       "01/05/2024 ",
       "2024-01-05"},
      {"02/29/2024", "2024-02-29"},
      {"2000-02-29", "2000-02-29"},
      {"0001-01-01", "0001-01-01"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    auto date = parseDate(c.text);
    ASSERT_TRUE(date.has_value()) << date.error().message;
    EXPECT_EQ(*date, c.date);
  }
}

TEST(ParseDate, ReadsSlashedDatesInTheChosenOrder) {
  struct Case {
    std::string_view text;
    DateOrder order;
    const char* date;  // nullptr: refused
  };
  // The refusals are shape or calendar faults. "03/31/2017" read day first has month 31.
  // "01/05/2024" read year first needs four leading digits. "2024/01/05" read month first allows
  // at most two.
  const Case kCases[] = {
      {"07/12/2012", DateOrder::kDayFirst, "2012-12-07"},
      {"7/1/2012", DateOrder::kDayFirst, "2012-01-07"},
      {"31/03/2017", DateOrder::kDayFirst, "2017-03-31"},
      {"03/31/2017", DateOrder::kDayFirst, nullptr},
      {"2024/1/5", DateOrder::kYearFirst, "2024-01-05"},
      {"2024/12/31", DateOrder::kYearFirst, "2024-12-31"},
      {"01/05/2024", DateOrder::kYearFirst, nullptr},
      {"2024/01/05", DateOrder::kMonthFirst, nullptr},
      // ISO dates read alike in every order.
      {"2024-01-05", DateOrder::kDayFirst, "2024-01-05"},
      {"2024-01-05 10:00:00", DateOrder::kYearFirst, "2024-01-05"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    auto date = parseDate(c.text, c.order);
    if (c.date == nullptr) {
      // The streamed *date is evaluated only when the expectation fails, which is exactly when
      // date holds a value.
      EXPECT_FALSE(date.has_value()) << *date;
    } else {
      ASSERT_TRUE(date.has_value()) << date.error().message;
      EXPECT_EQ(*date, c.date);
    }
  }
}

TEST(ParseDate, RejectsOtherTextNamingItTrimmed) {
  struct Case {
    const char* name;
    std::string_view text;
  };
  // Each text fails either on shape or on the calendar. "1/5/24" lacks a four-digit year,
  // "01/05/+024" has a sign where digits must be, and "2024-01-05  13:45:00" allows only one space
  // before the time.
  const Case kCases[] = {
      {"slashes with year first", "2024/01/05"},
      {"no such day", "02/30/2024"},
      {"not a leap year", "02/29/2023"},
      {"century not a leap year", "1900-02-29"},
      {"month 13", "13/01/2024"},
      {"month 0", "0/10/2024"},
      {"day 0", "2024-01-00"},
      {"two-digit year", "1/5/24"},
      {"three-digit month", "001/05/2024"},
      {"five-digit year", "01/05/20245"},
      {"one-digit ISO month", "2024-1-05"},
      {"T before the time", "2024-01-05T13:45:00"},
      {"hour 24", "2024-01-05 24:00:00"},
      {"minute 60", "2024-01-05 13:60:00"},
      {"second 60", "2024-01-05 13:45:60"},
      {"time without seconds", "2024-01-05 13:45"},
      {"fraction of a second", "2024-01-05 13:45:00.5"},
      {"two spaces before the time", "2024-01-05  13:45:00"},
      {"day-month-name", "07 Nov 2013"},
      {"signed year", "01/05/+024"},
      {"empty", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto date = parseDate(c.text);
    ASSERT_FALSE(date.has_value()) << *date;
    EXPECT_EQ(date.error().message, "unrecognized date format: " + std::string(c.text));
  }
  // The message quotes the trimmed text, so the surrounding spaces and carriage return are left
  // out.
  EXPECT_EQ(parseDate(" 02/30/2024 \r").error().message, "unrecognized date format: 02/30/2024");
}

TEST(ParseDollars, RoundsTheDoubleProductHalfAwayFromZero) {
  struct Case {
    std::string_view text;
    int64_t cents;
  };
  // Every "$" and "," is removed wherever it stands, so "1,0,0" reads as 100 dollars and "$$1$" as
  // 1. "0.125" times 100 is 12.5, which rounds away from zero to 13. "1.5E-2" gives 1.5 cents,
  // which rounds to 2. "1e-400" and the long fraction underflow in from_chars, and isBelowOne
  // turns them into 0. One trillion dollars, 10^14 cents, is the largest amount shown to pass.
  const Case kCases[] = {
      {"$1,234.56", 123456},
      {"-$5.00", -500},
      {"$-5.00", -500},
      {"+$327.49", 32749},
      {" 12.50 ", 1250},
      {"0.00", 0},
      {"-0", 0},
      {"1000", 100000},
      {"-54.8", -5480},
      {"1.005", 100},  // 1.005 is just below in binary
      {"0.125", 13},
      {"-0.125", -13},
      {"12.345", 1235},
      {"0.005", 1},
      {".5", 50},
      {"5.", 500},
      {"1e2", 10000},
      {"1.5E-2", 2},
      {"1,0,0", 10000},
      {"$$1$", 100},
      {"1e-400", 0},
      {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000001",
       0},
      {"$1,000,000,000,000.00", 100'000'000'000'000},
      {"-1000000000000", -100'000'000'000'000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    auto cents = parseDollars(c.text);
    ASSERT_TRUE(cents.has_value()) << cents.error().message;
    EXPECT_EQ(*cents, c.cents);
  }
}

TEST(ParseDollars, RejectsWhatIsNoFiniteAmountInCents) {
  struct Case {
    std::string_view text;
    const char* message;
  };
  // The message quotes the text after "$" and "," are removed: "($85.00)" becomes "(85.00)", and
  // "- $21.59" keeps its inner space. Bytes other than "$" and "," stay, so a different currency
  // sign is invalid. "1e17" dollars is 10^19 cents, above 2^63. "92,233,720,368,547,758.08" is
  // exactly 2^63 cents, which the strict bound refuses. "1000000000000.01" fits in int64_t but is
  // beyond the books' limit.
  const Case kCases[] = {
      {"", R"(invalid number "")"},
      {"  ", R"(invalid number "")"},
      {"$", R"(invalid number "")"},
      {"(5.00)", R"~(invalid number "(5.00)")~"},
      {"($85.00)", R"~(invalid number "(85.00)")~"},
      {"- $21.59", R"(invalid number "- 21.59")"},
      {"1.2.3", R"(invalid number "1.2.3")"},
      {"12abc", R"(invalid number "12abc")"},
      {"+-5", R"(invalid number "+-5")"},
      {"--5", R"(invalid number "--5")"},
      {".", R"(invalid number ".")"},
      {"1e", R"(invalid number "1e")"},
      {"1e+", R"(invalid number "1e+")"},
      {"0x10", R"(invalid number "0x10")"},
      {"\xC2\xA3"
       "5.00",
       "invalid number \"\xC2\xA3"
       "5.00\""},
      {"inf", R"("inf" is not a finite number)"},
      {"-Infinity", R"("-Infinity" is not a finite number)"},
      {"+INF", R"("+INF" is not a finite number)"},
      {"NaN", R"("NaN" is not a finite number)"},
      {"1e400", "out of range"},
      {"-1e309", "out of range"},
      {"1e17", "out of range"},
      {"$92,233,720,368,547,758.08", "out of range"},
      {"-92233720368547758.08", "out of range"},
      // Beyond one trillion dollars: more than any book holds.
      {"1000000000000.01", "out of range"},
      {"-$1,000,000,000,000.01", "out of range"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    auto cents = parseDollars(c.text);
    // The streamed *cents is evaluated only on failure, that is, when a value was wrongly
    // produced.
    ASSERT_FALSE(cents.has_value()) << *cents;
    EXPECT_EQ(cents.error().message, c.message);
  }
}

}  // namespace
}  // namespace tallyfox::csvparse
