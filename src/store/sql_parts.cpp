/*
 * Keeps fragments and their arguments in matching order, so bindTo() fills the `?` placeholders of
 * the text that joined() or where() builds.
 */
#include "store/sql_parts.h"

namespace tallyfox::store {

void SqlParts::add(const char* fragment, std::initializer_list<Arg> args) {
  fragments_.push_back(fragment);
  args_.insert(args_.end(), args);
}

std::string SqlParts::joined(std::string_view separator) const {
  std::string text;
  for (const char* fragment : fragments_) {
    if (!text.empty()) text += separator;
    text += fragment;
  }
  return text;
}

std::string SqlParts::where() const {
  return empty() ? std::string() : " WHERE " + joined(" AND ");
}

int SqlParts::bindTo(db::Statement& stmt, int first) const {
  for (const auto& arg : args_) {
    std::visit([&](const auto& value) { stmt.bind(first, value); }, arg);
    // Three arguments from `first` 1 fill parameters 1 to 3 and return 4.
    ++first;
  }
  return first;
}

}  // namespace tallyfox::store
