#include "util/json_writer.h"

#include <nlohmann/json.hpp>

namespace tallyfox::util {
namespace {

// JSON texts only hold these characters inside strings, so replacing them is safe.
void appendEscapedForHTML(std::string& out, const std::string& json) {
  out.reserve(out.size() + json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
               (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
      out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
}

}  // namespace

void appendJSON(std::string& out, const nlohmann::ordered_json& value) {
  // Indent -1 gives one line, and false leaves non-ASCII as raw UTF-8, which is why the line
  // separators need the rewrite. The replace handler puts U+FFFD for invalid UTF-8 instead of
  // throwing.
  appendEscapedForHTML(
      out, value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::string encodeJSON(const nlohmann::ordered_json& value) {
  std::string out;
  appendJSON(out, value);
  return out;
}

}  // namespace tallyfox::util
