// Writing CSV that spreadsheets open safely: RFC 4180 records, CRLF ends, formula-guarded text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tallyfox::util {

// One cell of a record: text, or an amount of cents. Only text is guarded against formulas:
// an amount's leading minus is a number, never a formula.
struct CsvCell {
  std::string value;
  bool isText = true;
};

inline CsvCell csvText(std::string_view text) { return {std::string(text), true}; }
CsvCell csvAmount(int64_t cents);

// Cents as plain dollars with two places and a leading minus: "-1234.56", "0.00".
std::string formatDollars(int64_t cents);

// Appends one record and its CRLF to `out`. A text cell starting with '=', '+', '-', '@', a tab
// or a carriage return gets a leading single quote, so spreadsheets show it rather than run it;
// a cell holding a comma, a quote, CR or LF is enclosed in quotes with its quotes doubled.
void appendCsvRecord(std::string& out, std::initializer_list<CsvCell> cells);
void appendCsvRecord(std::string& out, const CsvCell* cells, size_t count);

}  // namespace tallyfox::util
