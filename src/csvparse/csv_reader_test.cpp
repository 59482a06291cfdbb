/*
 * Tests of CsvReader, mostly through readAll, which calls next until it returns nullopt. Case
 * tables compare both the fields and the starting line of each record, and compare error messages
 * exactly. One test calls next directly to see the records that come before a fault.
 */
#include "csvparse/csv_reader.h"

#include <gtest/gtest.h>

namespace tallyfox::csvparse {
namespace {

using Fields = std::vector<std::string>;

// records and lines run in step: records[i] starts on lines[i].
struct Read {
  std::vector<Fields> records;
  std::vector<int> lines;
};

// Returns only the first error and discards any records read before it.
Result<Read> readAll(std::string_view content) {
  CsvReader reader(content);
  Read read;
  for (;;) {
    auto record = reader.next();
    if (!record) return std::unexpected(record.error());
    if (!*record) return read;
    read.records.push_back((*record)->fields);
    read.lines.push_back((*record)->line);
  }
}

TEST(CsvReader, ReadsRecordsByTheImportRules) {
  struct Case {
    const char* name;
    std::string_view content;
    std::vector<Fields> records;
    std::vector<int> lines;
  };
  const Case kCases[] = {
      {"plain", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"no final line feed", "a,b\nc", {{"a", "b"}, {"c"}}, {1, 2}},
      {"any field count", "a,b,c\nd\n,\n", {{"a", "b", "c"}, {"d"}, {"", ""}}, {1, 2, 3}},
      {"trailing comma gives an empty field", "a,\n", {{"a", ""}}, {1}},
      {"empty lines skipped", "\n\na\n\n\r\nb\n\n", {{"a"}, {"b"}}, {3, 6}},
      {"a line of spaces is a record", "a\n  \nb", {{"a"}, {"  "}, {"b"}}, {1, 2, 3}},
      {"leading and trailing spaces stay", " a , b\n", {{" a ", " b"}}, {1}},
      {"CRLF dropped", "a,b\r\nc\r\n", {{"a", "b"}, {"c"}}, {1, 2}},
      {"lone CR is data", "a\rb,c\r\n", {{"a\rb", "c"}}, {1}},
      {"CR-only file is one line", "a,b\rc,d\r", {{"a", "b\rc", "d"}}, {1}},
      {"CR ending the input dropped", "a,b\r", {{"a", "b"}}, {1}},
      {"quoted comma, quote and line breaks",
       "\"x,y\",\"say \"\"hi\"\"\",\"l1\r\nl2\nl3\"\nnext\n",
       {{"x,y", "say \"hi\"", "l1\nl2\nl3"}, {"next"}},
       {1, 4}},
      {"quoted field before CRLF", "\"a\"\r\n\"b\"", {{"a"}, {"b"}}, {1, 2}},
      {"quoted field before a final CR", "\"a\"\r", {{"a"}}, {1}},
      {"empty quoted fields", "\"\",\"\"\n", {{"", ""}}, {1}},
      {"lone CR inside quotes is data", "\"a\rb\"\n", {{"a\rb"}}, {1}},
      {"byte-order mark is data",
       "\xEF\xBB\xBF"
       "Date,Amount\n",
       {{"\xEF\xBB\xBF"
         "Date",
         "Amount"}},
       {1}},
      {"nothing at all", "", {}, {}},
      {"only line ends", "\n\r\n\n", {}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto read = readAll(c.content);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(read->records, c.records);
    EXPECT_EQ(read->lines, c.lines);
  }
}

TEST(CsvReader, RejectsStrayQuotesNamingLineAndColumn) {
  struct Case {
    const char* name;
    std::string_view content;
    const char* message;
  };
  const Case kCases[] = {
      {"bare quote", "a,b\"c\n", "line 1, column 4: bare quote in unquoted field"},
      {"space before a quote", "a, \"b\"\n", "line 1, column 4: bare quote in unquoted field"},
      {"column counts characters", "x\n\xC3\xA9t\xC3\xA9,\xE2\x82\xAC\"\n",
       "line 2, column 6: bare quote in unquoted field"},
      {"text after closing quote", "a\nb,\"cd\"e\n",
       "line 2, column 7: unexpected text after closing quote"},
      {"space after closing quote", "\"a\" ,b\n",
       "line 1, column 4: unexpected text after closing quote"},
      {"after a multi-line field", "\"a\nb\"c\n",
       "line 2, column 3: unexpected text after closing quote"},
      {"never closed", "a\nb,\"cd\nef\n", "line 2, column 3: quoted field is never closed"},
      {"closed by nothing but a doubled quote", "\"a\"\"",
       "line 1, column 1: quoted field is never closed"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto read = readAll(c.content);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().message, c.message);
  }
}

TEST(CsvReader, ReturnsRecordsBeforeTheFaultyOne) {
  CsvReader reader("a,b\nc\"d\n");
  auto first = reader.next();
  ASSERT_TRUE(first.has_value() && first->has_value());
  EXPECT_EQ((*first)->fields, (Fields{"a", "b"}));
  auto second = reader.next();
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().message, "line 2, column 2: bare quote in unquoted field");
}

// Found by fuzzing: a comma ending the input made the reader look at the byte after it. Here
// that byte is a quote, which would open a field that is never closed.
TEST(CsvReader, ReadsNothingPastItsInput) {
  const std::string bytes = "a,b,\"";
  // Cutting off the last byte leaves the quote in memory just past the view, so any read beyond
  // the view would open an unclosed field and fail this test.
  auto read = readAll(std::string_view(bytes).substr(0, bytes.size() - 1));
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->records, (std::vector<Fields>{{"a", "b", ""}}));
}

}  // namespace
}  // namespace tallyfox::csvparse
