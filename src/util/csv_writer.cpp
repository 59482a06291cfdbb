/*
 * Builds CSV records. Each text cell is first formula-guarded, then quoted by appendField if
 * needed, and every record ends with CRLF. formatDollars and csvAmount make amount cells, which
 * skip the guard.
 */
#include "util/csv_writer.h"

#include <fmt/format.h>

namespace tallyfox::util {
namespace {

// Only the first byte matters, so "a-b" is not guarded.
bool startsLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

void appendField(std::string& out, std::string_view field) {
  // A field with none of these bytes goes out unchanged, and so does an empty field.
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string formatDollars(int64_t cents) {
  // Unsigned, so the most negative value has a magnitude too.
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : cents;
  return fmt::format("{}{}.{:02}", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}

CsvCell csvAmount(int64_t cents) { return {formatDollars(cents), false}; }

void appendCsvRecord(std::string& out, const CsvCell* cells, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    const CsvCell& cell = cells[i];
    if (cell.isText && startsLikeFormula(cell.value)) {
      // Guarding comes before quoting, so "=A1,B1" is written as "'=A1,B1" enclosed in quotes,
      // with the apostrophe inside.
      appendField(out, "'" + cell.value);
    } else {
      appendField(out, cell.value);
    }
  }
  out += "\r\n";
}

void appendCsvRecord(std::string& out, std::initializer_list<CsvCell> cells) {
  appendCsvRecord(out, cells.begin(), cells.size());
}

}  // namespace tallyfox::util
