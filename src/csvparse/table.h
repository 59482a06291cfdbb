// A statement file read as a table: the header index and checked access to the cells of a row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "csvparse/csv_reader.h"
#include "csvparse/records.h"
#include "csvparse/values.h"
#include "util/result.h"

namespace tallyfox::csvparse {

// A column a parser reads: its header name and 0-based index.
struct Column {
  std::string name;
  size_t index = 0;
};

// Header names (already trimmed) looked up exactly, letter case included; of two equal names the
// later column wins.
class HeaderIndex {
 public:
  explicit HeaderIndex(const std::vector<std::string>& names);

  std::optional<Column> find(const std::string& name) const;

 private:
  std::unordered_map<std::string, size_t> index_;
};

// The first record, each cell trimmed; a failure (an empty input reads as "EOF") is wrapped
// as "reading header: <cause>".
Result<std::vector<std::string>> readHeader(CsvReader& reader);

// The columns named `names`, in that order; the first one missing fails "missing '<name>' column".
Result<std::vector<Column>> requireColumns(const HeaderIndex& header,
                                           std::initializer_list<std::string> names);

// "parsing <what> "<text>": <cause>" around parseDate and parseDollars of `text`.
Result<std::string> readDate(std::string_view text, DateOrder order = DateOrder::kMonthFirst);
Result<int64_t> readDollars(std::string_view text, std::string_view what);

// A data record read through the columns a parser found. `record` must outlive the row.
class Row {
 public:
  explicit Row(const Record& record) : record_(record) {}

  // The raw cell; fails, naming the record's line, when the record ends before the column.
  Result<std::string_view> cell(const Column& column) const;
  // The cell as a date, or its amount in cents (`what` names the cell in the message).
  Result<std::string> date(const Column& column, DateOrder order = DateOrder::kMonthFirst) const;
  Result<int64_t> dollars(const Column& column, std::string_view what) const;
  // Whether the cell, an amount dollars() read, was written with an exponent.
  bool exponent(const Column& column) const;
  // The cell trimmed of surrounding white space.
  Result<std::string> text(const Column& column) const;

 private:
  const Record& record_;
};

// The whole parse of a statement file: reads the header, finds the columns with `columnsOf`
// (header names -> Result<Columns>), then reads every later record with `readRow`
// (Row, Columns -> Result<std::optional<ParsedTransaction>>, nullopt for a row to leave out), in
// file order. The first failure ends the parse; no partial list is returned.
template <class ColumnsOf, class ReadRow>
Result<std::vector<ParsedTransaction>> parseTable(std::string_view content, ColumnsOf columnsOf,
                                                  ReadRow readRow) {
  CsvReader reader(content);
  auto header = readHeader(reader);
  if (!header) return std::unexpected(header.error());
  auto columns = columnsOf(*header);
  if (!columns) return std::unexpected(columns.error());
  std::vector<ParsedTransaction> rows;
  // A record per line at most: one allocation instead of a doubling list twice the size.
  rows.reserve(static_cast<size_t>(std::count(content.begin(), content.end(), '\n')));
  for (;;) {
    auto record = reader.next();
    if (!record) return std::unexpected(record.error());
    if (!*record) return rows;
    Result<std::optional<ParsedTransaction>> row = readRow(Row(**record), *columns);
    if (!row) return std::unexpected(row.error());
    if (*row) rows.push_back(std::move(**row));
  }
}

}  // namespace tallyfox::csvparse
