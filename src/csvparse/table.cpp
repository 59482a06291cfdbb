/*
 * Implements the table helpers parsers share. HeaderIndex maps each trimmed header name to its
 * position. readHeader and requireColumns produce the Columns a parser keeps. Every Row accessor
 * goes through cell(), so a record that ends early fails with its line number and the quoted
 * column name. parseDate and parseDollars failures are wrapped with the cell's name and its quoted
 * text.
 */
#include "csvparse/table.h"

#include <fmt/format.h>

#include "csvparse/values.h"
#include "util/quote.h"
#include "util/unicode.h"

namespace tallyfox::csvparse {

HeaderIndex::HeaderIndex(const std::vector<std::string>& names) {
  // A later duplicate name overwrites the earlier index, which is how the last column of a given
  // name wins.
  for (size_t i = 0; i < names.size(); ++i) index_[names[i]] = i;
}

std::optional<Column> HeaderIndex::find(const std::string& name) const {
  auto it = index_.find(name);
  if (it == index_.end()) return std::nullopt;
  // The name travels with the index so that Row::cell can quote it in its message.
  return Column{name, it->second};
}

Result<std::vector<std::string>> readHeader(CsvReader& reader) {
  auto record = reader.next();
  if (!record) return failWrapped("reading header", record.error());
  // next() succeeds without a record only at end of input, so an empty file fails as "reading
  // header: EOF".
  if (!*record) return failWrapped("reading header", Error{std::string(kEndOfInput)});
  std::vector<std::string> names;
  names.reserve((*record)->fields.size());
  // Trimming lets a padded name such as " gross " match "gross".
  for (const auto& field : (*record)->fields) names.emplace_back(util::trimSpace(field));
  return names;
}

Result<std::vector<Column>> requireColumns(const HeaderIndex& header,
                                           std::initializer_list<std::string> names) {
  std::vector<Column> columns;
  for (const auto& name : names) {
    auto column = header.find(name);
    // This stops at the first absent name in the order the caller listed them.
    if (!column) return fail(fmt::format("missing '{}' column", name));
    columns.push_back(std::move(*column));
  }
  return columns;
}

Result<std::string> readDate(std::string_view text, DateOrder order) {
  auto date = parseDate(text, order);
  if (!date) return failWrapped(fmt::format("parsing date {}", util::quote(text)), date.error());
  return date;
}

Result<int64_t> readDollars(std::string_view text, std::string_view what) {
  auto cents = parseDollars(text);
  if (!cents)
    return failWrapped(fmt::format("parsing {} {}", what, util::quote(text)), cents.error());
  return cents;
}

Result<std::string_view> Row::cell(const Column& column) const {
  if (column.index >= record_.fields.size()) {
    return fail(fmt::format("line {}: record has no {} cell (it ends before column {})",
                            record_.line, util::quote(column.name), column.index + 1));
  }
  return record_.fields[column.index];
}

Result<std::string> Row::date(const Column& column, DateOrder order) const {
  auto text = cell(column);
  if (!text) return std::unexpected(text.error());
  return readDate(*text, order);
}

Result<int64_t> Row::dollars(const Column& column, std::string_view what) const {
  auto text = cell(column);
  if (!text) return std::unexpected(text.error());
  return readDollars(*text, what);
}

bool Row::exponent(const Column& column) const {
  auto text = cell(column);
  // A missing cell gives false rather than an error.
  return text && writtenWithExponent(*text);
}

Result<std::string> Row::text(const Column& column) const {
  auto text = cell(column);
  if (!text) return std::unexpected(text.error());
  // The trimmed view points into the record, so it is copied into a string the caller can keep.
  return std::string(util::trimSpace(*text));
}

}  // namespace tallyfox::csvparse
