// Errors as values: every fallible operation returns Result<T> or Status.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tallyfox {

// The whole text of a failure, outermost context first ("open db: <cause>"). `busy` marks a
// book that stayed locked by another writer through the whole busy wait: worth a retry.
struct Error {
  std::string message;
  bool busy = false;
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
  return Error{std::move(text), cause.busy};
}

inline std::unexpected<Error> failWrapped(std::string_view what, const Error& cause) {
  return std::unexpected(wrap(what, cause));
}

// std::expected's and_then, which g++ 12 lacks: `fn(value)` (`fn()` for a Status) when `result`
// holds a value, else `result`'s error unchanged. `fn` returns a Result or a Status.
template <class T, class Fn>
auto andThen(Result<T> result, Fn&& fn) {
  if constexpr (std::is_void_v<T>) {
    using Next = std::invoke_result_t<Fn>;
    if (!result) return Next(std::unexpect, std::move(result.error()));
    return std::invoke(std::forward<Fn>(fn));
  } else {
    using Next = std::invoke_result_t<Fn, T&&>;
    if (!result) return Next(std::unexpect, std::move(result.error()));
    return std::invoke(std::forward<Fn>(fn), std::move(*result));
  }
}

// `result` with its error wrapped as "what: cause"; a value passes unchanged.
template <class T>
Result<T> withContext(std::string_view what, Result<T> result) {
  if (!result) return failWrapped(what, result.error());
  return result;
}

// The found value of a lookup, or `absent` when it found nothing; an error passes unchanged.
template <class T, class U>
Result<T> valueOr(Result<std::optional<T>> result, U&& absent) {
  if (!result) return std::unexpected(std::move(result.error()));
  return std::move(*result).value_or(std::forward<U>(absent));
}

// The found value of a lookup, or an error reading `whenAbsent` when it found nothing; an error
// passes unchanged.
template <class T>
Result<T> requireFound(Result<std::optional<T>> result, std::string_view whenAbsent) {
  if (!result) return std::unexpected(std::move(result.error()));
  if (!*result) return fail(std::string(whenAbsent));
  return std::move(**result);
}

}  // namespace tallyfox
