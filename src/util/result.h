// Errors as values: every fallible operation returns Result<T> or Status.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tallyfox {

// The whole text of a failure, outermost context first ("open db: <cause>").
struct Error {
  std::string message;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error{std::move(message)});
}

// "what: cause", the one way context is added to an error.
inline Error wrap(std::string_view what, const Error& cause) {
  std::string text(what);
  text += ": ";
  text += cause.message;
  return Error{std::move(text)};
}

inline std::unexpected<Error> failWrapped(std::string_view what, const Error& cause) {
  return std::unexpected(wrap(what, cause));
}

}  // namespace tallyfox
