#include "handler/export_handler.h"

#include <optional>
#include <string>

#include "handler/download.h"

namespace tallyfox::handler {
namespace {

// Names the pack of a book whose name is empty.
constexpr const char* kDefaultBookName = "tallyfox";

// The year of "YYYY" (exactly four digits); nullopt for any other text.
std::optional<int> parseYear(const std::string& text) {
  if (text.size() != 4) return std::nullopt;
  int year = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    year = year * 10 + (c - '0');
  }
  return year;
}

}  // namespace

void ExportHandler::YearEnd(const Request& req, Response& res) const {
  auto year = parseYear(req.queryValue("year"));
  if (!year) return writeError(res, 400, "invalid year");
  std::string bookName = company_.CompanyInfo().name;
  if (bookName.empty()) bookName = kDefaultBookName;
  auto pack = YearEndPack::prepare(sources_, *year, bookName);
  if (!pack) return writeError(res, 500, pack.error().message);
  res.setHeader("Content-Type", "application/zip");
  res.setHeader("Content-Disposition", attachmentHeader((*pack)->fileName()));
  // The status is out already: a failure can only cut the download short.
  res.stream = [pack = std::shared_ptr<const YearEndPack>(std::move(*pack))](
                   const router::ByteSink& sink) { return pack->writeTo(sink).has_value(); };
}

}  // namespace tallyfox::handler
