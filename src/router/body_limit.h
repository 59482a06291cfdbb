// The largest request bodies the server reads, by endpoint; a larger body is refused unread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallyfox::router {

inline constexpr size_t kMiB = size_t{1} << 20;
// A statement file travels as a multipart upload to the preview and the headers endpoints.
inline constexpr size_t kStatementBodyLimit = 50 * kMiB;
// A commit body carries the statement's rows as JSON: 2.4 to 2.8 times the file.
inline constexpr size_t kCommitBodyLimit = 200 * kMiB;
inline constexpr size_t kDefaultBodyLimit = 10 * kMiB;
inline constexpr size_t kLargestBodyLimit = kCommitBodyLimit;

// The limit for a body sent to `path` with `method`.
size_t bodyLimit(std::string_view method, std::string_view path);

// The refusal's text, naming the limit: "request body too large (limit 10 MiB)".
std::string bodyTooLargeMessage(size_t limit);

}  // namespace tallyfox::router
