// Standard base64 (RFC 4648, with padding): how exact bytes that are not UTF-8 travel in JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyfox::util {

std::string toBase64(std::string_view bytes);

// The bytes `text` encodes; nullopt when it is not padded standard base64.
std::optional<std::string> fromBase64(std::string_view text);

}  // namespace tallyfox::util
