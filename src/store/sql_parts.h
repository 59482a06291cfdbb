// Statements assembled from fixed SQL fragments (optional filters, partial updates).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/sqlite.h"

namespace tallyfox::store {

// Fixed SQL fragments, each with its `?` arguments in order. Only fragments written in
// the code are joined; values always travel as arguments, never as SQL text.
class SqlParts {
 public:
  using Arg = std::variant<int64_t, std::string>;

  // `fragment` holds one `?` per element of `args`.
  void add(const char* fragment, std::initializer_list<Arg> args = {});

  bool empty() const { return fragments_.empty(); }
  // The fragments joined with `separator`.
  std::string joined(std::string_view separator) const;
  // " WHERE a AND b", or empty text when there is no fragment.
  std::string where() const;
  // Binds the arguments from parameter `first` on; returns the next free parameter.
  int bindTo(db::Statement& stmt, int first = 1) const;

 private:
  std::vector<const char*> fragments_;
  std::vector<Arg> args_;
};

}  // namespace tallyfox::store
