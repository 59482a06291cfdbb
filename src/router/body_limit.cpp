/*
 * Chooses a request body limit from the method and exact path, and words the refusal.
 */
#include "router/body_limit.h"

#include <fmt/format.h>

namespace tallyfox::router {

size_t bodyLimit(std::string_view method, std::string_view path) {
  if (method != "POST") return kDefaultBodyLimit;
  if (path == "/api/imports/preview" || path == "/api/imports/headers") return kStatementBodyLimit;
  if (path == "/api/imports/commit") return kCommitBodyLimit;
  return kDefaultBodyLimit;
}

std::string bodyTooLargeMessage(size_t limit) {
  // Integer division: a 10 MiB limit prints as 10.
  return fmt::format("request body too large (limit {} MiB)", limit / kMiB);
}

}  // namespace tallyfox::router
