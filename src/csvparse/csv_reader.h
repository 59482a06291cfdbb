// The strict RFC 4180 reader under every statement parser: one record at a time from file bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace tallyfox::csvparse {

// The text of the end of input, as the header reader reports an empty file ("reading header: EOF").
inline constexpr std::string_view kEndOfInput = "EOF";

// One record and the 1-based line on which it starts.
struct Record {
  std::vector<std::string> fields;
  int line = 0;
};

// Reads comma-separated records. A field may be enclosed in double quotes; inside, a doubled
// quote stands for one quote and commas and line breaks are data. Records may have any number of
// fields. Empty lines are skipped, while a line of spaces is a record. Leading spaces stay in the
// field. A carriage return before a line feed, or ending the input, is dropped; any other is data.
// A byte-order mark is data. A quote inside an unquoted field, text after a closing quote and a
// quoted field left open are errors naming the line and the column (1-based, in characters).
// `content` must outlive the reader; after an error the reader must not be used again.
class CsvReader {
 public:
  explicit CsvReader(std::string_view content) : content_(content) {}

  // The next record, or nullopt at the end of the input.
  Result<std::optional<Record>> next();

 private:
  bool atEnd() const { return pos_ >= content_.size(); }
  bool atLineEnd(size_t pos) const;
  void skipEmptyLines();
  void endLine();
  void startLine(size_t next);
  Result<std::string> readUnquoted();
  Result<std::string> readQuoted();
  std::unexpected<Error> failAt(int line, size_t lineStart, size_t pos,
                                std::string_view what) const;

  std::string_view content_;
  size_t pos_ = 0;
  int line_ = 1;
  size_t lineStart_ = 0;
};

}  // namespace tallyfox::csvparse
