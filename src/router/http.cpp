/*
 * Lookups and edits on the request and response records. Header names match regardless of letter
 * case and query names match exactly, and each lookup returns the first matching pair or an empty
 * string. A response header is set by first removing every pair of that name, so a later header()
 * sees only the new value. The request body goes through its reader at most once.
 */
#include "router/http.h"

#include <strings.h>

#include <algorithm>
#include <utility>

namespace tallyfox::router {
namespace {

// Lengths are compared first, so strncasecmp compares the same number of bytes in both views and
// never runs past either one; neither view needs a terminating null.
bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

template <class Pairs>
const std::string* findFirst(const Pairs& pairs, std::string_view name, bool ignoreCase) {
  for (const auto& [key, value] : pairs) {
    // Returns a pointer into `pairs` that is valid only while the container is unchanged; any
    // later pair with the same name is never reached.
    if (ignoreCase ? sameLetters(key, name) : key == name) return &value;
  }
  return nullptr;
}

}  // namespace

std::string Request::header(std::string_view name) const {
  const auto* value = findFirst(headers, name, true);
  return value ? *value : std::string();
}

bool Request::hasHeader(std::string_view name) const {
  return findFirst(headers, name, true) != nullptr;
}

BodyRead Request::readBody(size_t limit) {
  // std::exchange clears the reader before the call, so a second readBody falls through to the
  // size check on whatever the first call stored in `body`.
  if (bodyReader) return std::exchange(bodyReader, nullptr)(*this, limit);
  return body.size() > limit ? BodyRead::kTooLarge : BodyRead::kRead;
}

std::string Request::queryValue(std::string_view name) const {
  const auto* value = findFirst(query, name, false);
  return value ? *value : std::string();
}

bool Request::hasQuery(std::string_view name) const {
  return findFirst(query, name, false) != nullptr;
}

std::string Request::param(const std::string& name) const {
  auto found = params.find(name);
  return found == params.end() ? std::string() : found->second;
}

void Response::setHeader(std::string_view name, std::string value) {
  std::erase_if(headers, [&](const auto& h) { return sameLetters(h.first, name); });
  headers.emplace_back(std::string(name), std::move(value));
}

std::string Response::header(std::string_view name) const {
  const auto* value = findFirst(headers, name, true);
  return value ? *value : std::string();
}

}  // namespace tallyfox::router
