/*
 * Makes download names safe for headers and builds a Content-Disposition carrying both an ASCII
 * filename and an RFC 5987 UTF-8 filename*; writeCSV uses it for CSV answers.
 */
#include "handler/download.h"

#include <fmt/format.h>

namespace tallyfox::handler {

std::string safeFileName(std::string_view name) {
  std::string safe;
  safe.reserve(name.size());
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above stay as they are, so UTF-8 names survive here.
    const bool unsafe = byte < 0x20 || byte == 0x7f || c == '"' || c == '\\' || c == '/';
    safe += unsafe ? '_' : c;
  }
  return safe;
}

std::string attachmentHeader(std::string_view name) {
  const std::string safe = safeFileName(name);
  std::string ascii;
  std::string encoded;
  for (char c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    // Each non-ASCII byte becomes its own '_', so the two UTF-8 bytes of "é" give "__".
    ascii += byte < 0x80 ? c : '_';
    // RFC 5987's attr-char are kept; everything else is percent-encoded.
    const bool attrChar = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') ||
                          std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos;
    // For example, a space becomes %20 and "é" becomes %C3%A9.
    encoded += attrChar ? std::string(1, c) : fmt::format("%{:02X}", byte);
  }
  return fmt::format("attachment; filename=\"{}\"; filename*=UTF-8''{}", ascii, encoded);
}

void writeCSV(router::Response& res, std::string_view name, std::string csv) {
  res.status = 200;
  res.setHeader("Content-Type", "text/csv; charset=utf-8");
  res.setHeader("Content-Disposition", attachmentHeader(name));
  res.body = std::move(csv);
}

}  // namespace tallyfox::handler
