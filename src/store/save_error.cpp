#include "store/save_error.h"

#include <fmt/format.h>

#include <string>

namespace tallyfox::store {
namespace {

constexpr std::string_view kNamedColumn[] = {"UNIQUE constraint failed: ",
                                             "NOT NULL constraint failed: "};
constexpr std::string_view kCheckFailed = "CHECK constraint failed: ";
constexpr std::string_view kForeignKeyFailed = "FOREIGN KEY constraint failed";
constexpr std::string_view kWriteVerbs[] = {"INSERT OR IGNORE INTO ", "INSERT INTO ", "UPDATE ",
                                            "DELETE FROM "};

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The first SQL name in `text`, skipping anything before it (brackets, spaces).
std::string_view firstName(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && !isNameChar(text[begin])) ++begin;
  size_t end = begin;
  while (end < text.size() && isNameChar(text[end])) ++end;
  return text.substr(begin, end - begin);
}

// The table an INSERT, UPDATE or DELETE statement writes; empty for other statements.
std::string_view writtenTable(std::string_view sql) {
  for (std::string_view verb : kWriteVerbs) {
    if (sql.starts_with(verb)) return firstName(sql.substr(verb.size()));
  }
  return {};
}

Error invalid(std::string_view what) {
  return Error{fmt::format("could not save: {} is invalid", what)};
}

}  // namespace

Error saveError(const Error& error, std::string_view sql) {
  std::string_view message = error.message;
  for (std::string_view prefix : kNamedColumn) {
    if (!message.starts_with(prefix)) continue;
    // Several columns of one constraint are listed "t.a, t.b"; the first names it.
    const std::string_view columns = message.substr(prefix.size());
    return invalid(columns.substr(0, columns.find(',')));
  }
  const std::string_view table = writtenTable(sql);
  if (table.empty()) return error;
  if (message.starts_with(kCheckFailed))
    return invalid(fmt::format("{}.{}", table, firstName(message.substr(kCheckFailed.size()))));
  if (message == kForeignKeyFailed) return invalid(table);
  return error;
}

}  // namespace tallyfox::store
