/*
 * Writes records with appendCsvRecord and, for text, reads them back with csvparse::CsvReader,
 * checking both the exact bytes and the fields recovered. Amounts are checked by their bytes
 * alone. Each text case is followed by an "end" cell, so the separating comma and the field after
 * a quoted one are tested too.
 */
#include "util/csv_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "csvparse/csv_reader.h"

namespace tallyfox::util {
namespace {

TEST(CsvWriter, TextCellsReadBackAsWrittenWithFormulasGuarded) {
  struct Case {
    const char* name;
    std::string text;
    std::string written;   // the field's bytes
    std::string readBack;  // what a reader gives
  };
  const Case kCases[] = {
      {"plain", "Office rent", "Office rent", "Office rent"},
      {"empty", "", "", ""},
      {"comma", "Smith, Jones", "\"Smith, Jones\"", "Smith, Jones"},
      {"quote", "the \"big\" one", "\"the \"\"big\"\" one\"", "the \"big\" one"},
      {"line feed", "two\nlines", "\"two\nlines\"", "two\nlines"},
      // The program's reader drops a CR before an LF, quoted or not.
      {"carriage return inside", "a\r\nb", "\"a\r\nb\"", "a\nb"},
      {"lone carriage return inside", "a\rb", "\"a\rb\"", "a\rb"},
      {"equals", "=SUM(A1)", "'=SUM(A1)", "'=SUM(A1)"},
      {"plus", "+1 555", "'+1 555", "'+1 555"},
      {"minus", "-refund", "'-refund", "'-refund"},
      {"at", "@cmd", "'@cmd", "'@cmd"},
      {"tab", "\tx", "'\tx", "'\tx"},
      {"leading carriage return", "\rx", "\"'\rx\"", "'\rx"},
      {"formula with comma", "=A1,B1", "\"'=A1,B1\"", "'=A1,B1"},
      {"minus later", "a-b", "a-b", "a-b"},
      {"non-ASCII", "Café – Zürich ☕", "Café – Zürich ☕", "Café – Zürich ☕"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string out;
    appendCsvRecord(out, {csvText(c.text), csvText("end")});
    EXPECT_EQ(out, c.written + ",end\r\n");
    // next() yields an error, a record, or an empty optional at the end of input.
    csvparse::CsvReader reader(out);
    auto record = reader.next();
    ASSERT_TRUE(record.has_value()) << record.error().message;
    ASSERT_TRUE(record->has_value());
    EXPECT_EQ((*record)->fields, (std::vector<std::string>{c.readBack, "end"}));
    // The second call must find the end of input, which proves the field's line breaks did not
    // start a second record.
    auto end = reader.next();
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(end->has_value());
  }
}

TEST(CsvWriter, AmountsArePlainDollarsNeverGuarded) {
  struct Case {
    int64_t cents;
    const char* text;
  };
  const Case kCases[] = {
      {0, "0.00"},
      {5, "0.05"},
      {-5, "-0.05"},
      {123456, "1234.56"},
      {-123456, "-1234.56"},
      {100000000000000, "1000000000000.00"},
      {std::numeric_limits<int64_t>::min(), "-92233720368547758.08"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string out;
    // A negative amount keeps its minus with no leading quote, unlike the text "-refund" above.
    appendCsvRecord(out, {csvAmount(c.cents)});
    EXPECT_EQ(out, std::string(c.text) + "\r\n");
  }
}

}  // namespace
}  // namespace tallyfox::util
