// The year-end pack: the year's reports, general ledger, account ledgers and reconciliations
// for the accountant, as one zip written while it is read.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "store/account_store.h"
#include "store/reconciliation_store.h"
#include "store/report_store.h"
#include "util/result.h"
#include "util/zip_writer.h"

namespace tallyfox::handler {

// What the pack reads from.
struct YearEndSources {
  std::shared_ptr<const store::ReportStore> reports;
  std::shared_ptr<const store::AccountStore> accounts;
  std::shared_ptr<const store::ReconciliationStore> reconciliations;
};

class YearEndPack {
 public:
  // Reads the year's statements, chart and reconciliations now, so that their failures come
  // before a byte is sent; the ledgers are read while the zip is written.
  static Result<std::unique_ptr<YearEndPack>> prepare(const YearEndSources& sources, int year,
                                                      std::string bookName);

  // "<book name> <year> year-end.zip".
  std::string fileName() const;

  // Streams the zip: README.txt and the statements, the general ledger, then
  // ledgers/<code>.csv for every account with a line in the year, both from one read of the
  // year's lines spooled to temporary files, so memory stays flat whatever the book's size.
  Status writeTo(const util::ZipSink& sink) const;

 private:
  YearEndPack(std::shared_ptr<const store::ReportStore> reports, int year, std::string bookName)
      : reports_(std::move(reports)), year_(year), bookName_(std::move(bookName)) {}

  std::string from() const;
  std::string to() const;

  std::shared_ptr<const store::ReportStore> reports_;
  int year_;
  std::string bookName_;
  std::vector<std::pair<std::string, std::string>> files_;  // name and content, README first
};

}  // namespace tallyfox::handler
