/*
 * Serves the account endpoints by turning query strings and JSON bodies into calls on the shared
 * AccountStore, then mapping each outcome to a status. A bad id or body gets 400, a failing store
 * 500, and an absent account 404; a store refusal carries its own status. The paged ledger's JSON
 * is built by hand in ledgerAnswer, while the CSV exports reuse the same filter builder and ask
 * for the whole ledger.
 */
#include "handler/account_handler.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <string>

#include "handler/download.h"
#include "model/json_list.h"
#include "model/report_csv.h"
#include "util/json_writer.h"

namespace tallyfox::handler {
namespace {

constexpr const char* kAccountNotFound = "account not found";

// {"data", "filtered_balance", "pagination"}, each row encoded straight into the text: a whole
// register holds a hundred thousand rows.
std::string ledgerAnswer(const store::LedgerPage& page, const model::PageRequest& request) {
  std::string body;
  // Reserving about 192 bytes per row plus 128 for the wrapper (192128 bytes for 1000 rows) keeps
  // the appends from regrowing the string on most pages.
  body.reserve(page.rows.size() * 192 + 128);
  body += "{\"data\":[";
  for (const auto& row : page.rows) {
    // Comparing addresses puts a comma before every row but the first, with no counter.
    if (&row != &page.rows.front()) body += ',';
    model::appendJSON(body, row);
  }
  body += fmt::format("],\"filtered_balance\":{},\"pagination\":", page.filteredBalance);
  util::appendJSON(body, model::paginationJSON(request, page.total));
  body += '}';
  return body;
}

// The ledger's filters and order from the query; the page is the caller's.
store::LedgerQuery ledgerQuery(const Request& req, int64_t accountId) {
  store::LedgerQuery query;
  query.accountId = accountId;
  query.from = req.queryValue("from");
  query.to = req.queryValue("to");
  query.memo = req.queryValue("memo");
  // A missing or unreadable amount becomes 0, which the tests show applies no amount filter.
  query.amount = queryInt(req, "amount").value_or(0);
  // Only the exact text "desc" reverses the order; "DESC" or any other value stays oldest first.
  query.descending = req.queryValue("sort") == "desc";
  return query;
}

}  // namespace

void AccountHandler::List(const Request& req, Response& res) const {
  std::optional<bool> active;
  // There are three states: no value or an empty one means no filter, and "true" or "1" means
  // active only. Any other text, "TRUE" and "yes" included, means inactive only.
  if (auto text = req.queryValue("active"); !text.empty()) active = text == "true" || text == "1";
  auto accounts = store_->List(req.queryValue("type"), active);
  if (!accounts) return writeError(res, 500, accounts.error().message);
  writeJSON(res, 200, model::toJSON(*accounts));
}

void AccountHandler::Get(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  auto account = store_->Get(*id);
  if (!account) return writeError(res, 500, account.error().message);
  if (!*account) return writeError(res, 404, kAccountNotFound);
  writeJSON(res, 200, model::toJSON(**account));
}

void AccountHandler::Create(const Request& req, Response& res) const {
  auto request = model::parseCreateAccountRequest(req.body);
  if (!request) return writeError(res, 400, "invalid JSON");
  // This runs after parsing, so a body missing its name is refused for that even when its type is
  // also unknown.
  if (request->code.empty() || request->name.empty() || request->accountType.empty())
    return writeError(res, 400, "code, name, and account_type are required");
  auto account = store_->Create(*request);
  if (!account) return writeError(res, 400, account.error().message);
  // The store refused the account, for instance for a duplicate code; writeRefusal takes its
  // status from that error.
  if (!*account) return writeRefusal(res, account->error());
  writeJSON(res, 201, model::toJSON(**account));
}

void AccountHandler::Update(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  auto request = model::parseUpdateAccountRequest(req.body);
  if (!request) return writeError(res, 400, "invalid JSON");
  auto account = store_->Update(*id, *request);
  if (!account) return writeError(res, 500, account.error().message);
  if (!*account) return writeRefusal(res, account->error());
  // Update nests three outcomes: the outer result for a store failure, the inner one for a
  // refusal, and this optional for an account that does not exist.
  const std::optional<model::Account>& found = **account;
  if (!found) return writeError(res, 404, kAccountNotFound);
  writeJSON(res, 200, model::toJSON(*found));
}

void AccountHandler::Ledger(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  store::LedgerQuery query = ledgerQuery(req, *id);
  query.page = model::pageRequest(queryInt(req, "page"), queryInt(req, "per_page"));
  // No existence check comes first, so an unknown account gets an empty page with status 200.
  auto page = store_->Ledger(query);
  if (!page) return writeError(res, 500, page.error().message);

  writeJSONText(res, 200, ledgerAnswer(*page, query.page));
}

void AccountHandler::ListCSV(const Request&, Response& res) const {
  // An empty type and no active filter ask for the whole chart.
  auto accounts = store_->List("", std::nullopt);
  if (!accounts) return writeError(res, 500, accounts.error().message);
  writeCSV(res, "chart-of-accounts.csv", model::chartCSV(*accounts));
}

void AccountHandler::LedgerCSV(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  // The account is looked up first because the file name carries its code, so here an unknown
  // account gets 404, unlike in the paged ledger.
  auto account = store_->Get(*id);
  if (!account) return writeError(res, 500, account.error().message);
  if (!*account) return writeError(res, 404, kAccountNotFound);
  store::LedgerQuery query = ledgerQuery(req, *id);
  // This replaces paging, so the CSV holds every line that passes the filters.
  query.page = store::kWholeLedger;
  auto page = store_->Ledger(query);
  if (!page) return writeError(res, 500, page.error().message);
  writeCSV(res, "ledger-" + (*account)->code + ".csv", model::ledgerCSV(page->rows));
}

}  // namespace tallyfox::handler
