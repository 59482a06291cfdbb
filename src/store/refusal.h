// Refusals a store reports apart from its other failures, so a handler can answer each its way.
#pragma once

#include <expected>
#include <string>

namespace tallyfox::store {

// A request refused before anything was written: it names something the book does not hold
// (kInvalid), or it clashes with what the book already holds (kConflict).
struct Refusal {
  enum class Kind { kInvalid, kConflict };
  Kind kind = Kind::kInvalid;
  std::string message;
};

// A value, or the refusal that stood in its way.
template <class T>
using Checked = std::expected<T, Refusal>;

inline std::unexpected<Refusal> invalidRequest(std::string message) {
  return std::unexpected(Refusal{Refusal::Kind::kInvalid, std::move(message)});
}
inline std::unexpected<Refusal> conflict(std::string message) {
  return std::unexpected(Refusal{Refusal::Kind::kConflict, std::move(message)});
}

}  // namespace tallyfox::store
