#include "csvparse/csv_reader.h"

#include <fmt/format.h>

#include <cstdint>

namespace tallyfox::csvparse {

Result<std::optional<Record>> CsvReader::next() {
  skipEmptyLines();
  if (atEnd()) return std::nullopt;
  Record record{{}, line_};
  for (;;) {
    // A comma may end the input: the empty field after it is read without looking further.
    auto field = !atEnd() && content_[pos_] == '"' ? readQuoted() : readUnquoted();
    if (!field) return std::unexpected(field.error());
    record.fields.push_back(std::move(*field));
    if (atEnd() || content_[pos_] != ',') break;
    ++pos_;
  }
  endLine();
  return record;
}

// True at a line feed, at a carriage return that precedes one or ends the input, and at the end.
bool CsvReader::atLineEnd(size_t pos) const {
  if (pos >= content_.size() || content_[pos] == '\n') return true;
  return content_[pos] == '\r' && (pos + 1 == content_.size() || content_[pos + 1] == '\n');
}

void CsvReader::skipEmptyLines() {
  while (!atEnd() && atLineEnd(pos_)) endLine();
}

// Consumes the line end at pos_, if any.
void CsvReader::endLine() {
  if (!atEnd() && content_[pos_] == '\r') ++pos_;
  if (!atEnd() && content_[pos_] == '\n') startLine(pos_ + 1);
}

void CsvReader::startLine(size_t next) {
  pos_ = next;
  ++line_;
  lineStart_ = next;
}

Result<std::string> CsvReader::readUnquoted() {
  size_t end = pos_;
  while (end < content_.size() && content_[end] != ',' && !atLineEnd(end)) {
    if (content_[end] == '"') return failAt(line_, lineStart_, end, "bare quote in unquoted field");
    ++end;
  }
  std::string field(content_.substr(pos_, end - pos_));
  pos_ = end;
  return field;
}

Result<std::string> CsvReader::readQuoted() {
  const int openLine = line_;
  const size_t openLineStart = lineStart_;
  const size_t openPos = pos_;
  std::string field;
  ++pos_;
  while (!atEnd()) {
    char c = content_[pos_];
    if (c == '"') {
      ++pos_;
      if (!atEnd() && content_[pos_] == '"') {
        field += '"';
        ++pos_;
      } else if (atLineEnd(pos_) || content_[pos_] == ',') {
        return field;
      } else {
        return failAt(line_, lineStart_, pos_, "unexpected text after closing quote");
      }
    } else if (c == '\n') {
      field += '\n';
      startLine(pos_ + 1);
    } else if (c == '\r' && pos_ + 1 < content_.size() && content_[pos_ + 1] == '\n') {
      ++pos_;  // the carriage return of a CRLF inside the field
    } else {
      field += c;
      ++pos_;
    }
  }
  return failAt(openLine, openLineStart, openPos, "quoted field is never closed");
}

std::unexpected<Error> CsvReader::failAt(int line, size_t lineStart, size_t pos,
                                         std::string_view what) const {
  // Count characters, not bytes: continuation bytes of UTF-8 sequences don't start a column.
  int column = 1;
  for (size_t i = lineStart; i < pos; ++i) {
    if ((uint8_t(content_[i]) & 0xC0) != 0x80) ++column;
  }
  return fail(fmt::format("line {}, column {}: {}", line, column, what));
}

}  // namespace tallyfox::csvparse
