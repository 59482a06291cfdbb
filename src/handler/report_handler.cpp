/*
 * Turns report queries into HTTP answers. Each ReportHandler method reads its dates through
 * requireAsOf, requireRange or requireMonthRange, which write the 400 themselves and return
 * nullopt. It then asks the shared ReportStore for the report and answers any store error as a
 * 500. JSON variants go through model::toJSON and writeJSON, while CSV variants always check dates
 * strictly and send model's CSV text under a file name built from those dates. The general ledger
 * is the one streamed answer: the response's stream callback keeps its reader alive after the
 * method returns.
 */
#include "handler/report_handler.h"

#include <fmt/format.h>

#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "handler/download.h"
#include "handler/ledger_stream.h"
#include "model/report_csv.h"
#include "util/time.h"

namespace tallyfox::handler {
namespace {

// Holds the query's from and to as given; they are proven real days only when requireRange ran
// with checked set.
struct DateRange {
  std::string from;
  std::string to;
};

// The first of `dates` that is not a real YYYY-MM-DD day, as the error the newer reports answer.
std::optional<std::string> invalidDate(std::initializer_list<const std::string*> dates) {
  // Dates are checked in argument order, so with both bad the error names from, e.g.
  // from=2024-02-30&to=x answers "invalid date: 2024-02-30".
  for (const std::string* date : dates) {
    if (!util::parseDay(*date)) return fmt::format("invalid date: {}", *date);
  }
  return std::nullopt;
}

// The query's as_of, or nullopt with the 400 written. The older JSON reports take any text;
// `checked` refuses what is not a real day (the newer reports, and every file name).
std::optional<std::string> requireAsOf(const Request& req, Response& res, bool checked) {
  std::string asOf = req.queryValue("as_of");
  if (asOf.empty()) {
    writeError(res, 400, "as_of query parameter is required");
    return std::nullopt;
  }
  // invalidDate runs either way, but only a checked call acts on it; unchecked, as_of=yesterday
  // reaches the store as plain text.
  if (auto invalid = invalidDate({&asOf}); checked && invalid) {
    writeError(res, 400, *invalid);
    return std::nullopt;
  }
  return asOf;
}

// The query's from and to, or nullopt with the 400 written; `checked` as for requireAsOf.
std::optional<DateRange> requireRange(const Request& req, Response& res, bool checked) {
  DateRange range{req.queryValue("from"), req.queryValue("to")};
  // An empty value counts as missing, so from=&to=2024-01-01 gets the required-parameters message,
  // not an invalid-date one.
  if (range.from.empty() || range.to.empty()) {
    writeError(res, 400, "from and to query parameters are required");
    return std::nullopt;
  }
  if (auto invalid = invalidDate({&range.from, &range.to}); checked && invalid) {
    writeError(res, 400, *invalid);
    return std::nullopt;
  }
  return range;
}

// A checked range of at most store::kMaxReportMonths months.
std::optional<DateRange> requireMonthRange(const Request& req, Response& res) {
  auto range = requireRange(req, res, /*checked=*/true);
  // Dates are already checked here, so monthsTouched only sees real days; the range is refused
  // when the months it returns outnumber kMaxReportMonths.
  if (range && store::monthsTouched(range->from, range->to, store::kMaxReportMonths).size() >
                   store::kMaxReportMonths) {
    writeError(res, 400, "range spans more than 120 months");
    return std::nullopt;
  }
  return range;
}

}  // namespace

void ReportHandler::PnL(const Request& req, Response& res) const {
  // Unchecked: any non-empty from and to reach the store, unlike PnLCSV for the same report.
  auto range = requireRange(req, res, /*checked=*/false);
  if (!range) return;
  auto report = reports_->PnL(range->from, range->to);
  if (!report) return writeError(res, 500, report.error().message);
  writeJSON(res, 200, model::toJSON(*report));
}

void ReportHandler::BalanceSheet(const Request& req, Response& res) const {
  auto asOf = requireAsOf(req, res, /*checked=*/false);
  if (!asOf) return;
  auto report = reports_->BalanceSheet(*asOf);
  if (!report) return writeError(res, 500, report.error().message);
  writeJSON(res, 200, model::toJSON(*report));
}

// Reads nothing from the request, so it never answers 400; only a store error turns it into a 500.
void ReportHandler::Dashboard(const Request&, Response& res) const {
  auto data = reports_->Dashboard();
  if (!data) return writeError(res, 500, data.error().message);
  writeJSON(res, 200, model::toJSON(*data));
}

void ReportHandler::TrialBalance(const Request& req, Response& res) const {
  auto asOf = requireAsOf(req, res, /*checked=*/true);
  if (!asOf) return;
  auto report = reports_->TrialBalance(*asOf);
  if (!report) return writeError(res, 500, report.error().message);
  writeJSON(res, 200, model::toJSON(*report));
}

void ReportHandler::PnLByMonth(const Request& req, Response& res) const {
  // Same month cap as PnLByMonthCSV, so the JSON and CSV forms refuse the same ranges.
  auto range = requireMonthRange(req, res);
  if (!range) return;
  auto report = reports_->PnLByMonth(range->from, range->to);
  if (!report) return writeError(res, 500, report.error().message);
  writeJSON(res, 200, model::toJSON(*report));
}

void ReportHandler::PnLCSV(const Request& req, Response& res) const {
  auto range = requireRange(req, res, /*checked=*/true);
  if (!range) return;
  auto report = reports_->PnL(range->from, range->to);
  if (!report) return writeError(res, 500, report.error().message);
  // The checked dates go straight into the name, e.g.
  // profit-and-loss-2024-01-01-to-2024-12-31.csv.
  writeCSV(res, fmt::format("profit-and-loss-{}-to-{}.csv", range->from, range->to),
           model::pnlCSV(*report));
}

void ReportHandler::PnLByMonthCSV(const Request& req, Response& res) const {
  auto range = requireMonthRange(req, res);
  if (!range) return;
  auto report = reports_->PnLByMonth(range->from, range->to);
  if (!report) return writeError(res, 500, report.error().message);
  writeCSV(res, fmt::format("pnl-by-month-{}-to-{}.csv", range->from, range->to),
           model::pnlByMonthCSV(*report));
}

void ReportHandler::BalanceSheetCSV(const Request& req, Response& res) const {
  auto asOf = requireAsOf(req, res, /*checked=*/true);
  if (!asOf) return;
  auto report = reports_->BalanceSheet(*asOf);
  if (!report) return writeError(res, 500, report.error().message);
  writeCSV(res, fmt::format("balance-sheet-{}.csv", *asOf), model::balanceSheetCSV(*report));
}

void ReportHandler::TrialBalanceCSV(const Request& req, Response& res) const {
  auto asOf = requireAsOf(req, res, /*checked=*/true);
  if (!asOf) return;
  auto report = reports_->TrialBalance(*asOf);
  if (!report) return writeError(res, 500, report.error().message);
  writeCSV(res, fmt::format("trial-balance-{}.csv", *asOf), model::trialBalanceCSV(*report));
}

void ReportHandler::GeneralLedgerCSV(const Request& req, Response& res) const {
  auto range = requireRange(req, res, /*checked=*/true);
  if (!range) return;
  // The first chunk is read before the answer starts, so a failing book still gets a clean 500.
  auto reader =
      std::make_shared<store::GeneralLedgerReader>(reports_->GeneralLedger(range->from, range->to));
  auto first = reader->next();
  if (!first) return writeError(res, 500, first.error().message);
  // Headers are set only after the first chunk succeeded, so an error answer never carries the CSV
  // attachment headers.
  res.setHeader("Content-Type", "text/csv; charset=utf-8");
  res.setHeader("Content-Disposition", attachmentHeader(fmt::format("general-ledger-{}-to-{}.csv",
                                                                    range->from, range->to)));
  // The status is out already: a failure can only cut the download short.
  res.stream = [reader, first = std::move(*first)](const router::ByteSink& sink) mutable {
    // Each piece of CSV text goes to the sink, whose result is returned to the writer; the lambda
    // reports true only when the writer's result holds a value.
    return writeGeneralLedgerCSV(
               *reader, std::move(first),
               [&](std::string_view text) { return sink(text.data(), text.size()); })
        .has_value();
  };
}

}  // namespace tallyfox::handler
