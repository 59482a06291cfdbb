// Answers saved as files: the Content-Disposition of a download and CSV bodies.
#pragma once

#include <string>
#include <string_view>

#include "router/http.h"

namespace tallyfox::handler {

// `name` fit for a file name: quotes, backslashes, path separators and control characters
// (CR and LF among them) each become '_'; other text, UTF-8 included, stays.
std::string safeFileName(std::string_view name);

// "attachment; filename="<ASCII form>"; filename*=UTF-8''<percent-encoded form>" for the safe
// form of `name`; the ASCII form has '_' for each byte outside printable ASCII.
std::string attachmentHeader(std::string_view name);

// Answers 200 with `csv` as a text/csv download named `name`.
void writeCSV(router::Response& res, std::string_view name, std::string csv);

}  // namespace tallyfox::handler
