/*
 * Turns HTTP requests on journal entries into journal store calls and writes each outcome as JSON.
 * Handlers that take an id or a body parse it first and answer 400 before touching the store.
 * Store results have two layers: the outer result carries a failure whose message is sent as is,
 * and for Get, Update, Reverse and Delete an inner value separates a missing entry or a refusal
 * from success.
 */
#include "handler/journal_handler.h"

#include <nlohmann/json.hpp>

#include "model/json_list.h"

namespace tallyfox::handler {
namespace {

constexpr const char* kEntryNotFound = "journal entry not found";

}  // namespace

void JournalHandler::List(const Request& req, Response& res) const {
  // A missing or non-integer account_id becomes 0, which the tests show lists every account's
  // entries; pageRequest normalizes paging, so page=-3&per_page=0 yields page 1 of 50.
  store::JournalQuery query{req.queryValue("from"), req.queryValue("to"),
                            queryInt(req, "account_id").value_or(0),
                            model::pageRequest(queryInt(req, "page"), queryInt(req, "per_page"))};
  auto page = store_->List(query);
  if (!page) return writeError(res, 500, page.error().message);
  writeJSON(res, 200,
            model::paginatedResponse(model::listOf(page->entries), query.page, page->total));
}

void JournalHandler::Get(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  auto entry = store_->Get(*id);
  // Read failures are 500 here, while the write handlers send store failures as 400.
  if (!entry) return writeError(res, 500, entry.error().message);
  if (!*entry) return writeError(res, 404, kEntryNotFound);
  writeJSON(res, 200, model::toJSON(**entry));
}

void JournalHandler::Create(const Request& req, Response& res) const {
  auto request = model::parseCreateJournalEntryRequest(req.body);
  if (!request) return writeError(res, 400, "invalid JSON");
  auto entry = store_->Create(*request);
  if (!entry) return writeError(res, 400, entry.error().message);
  writeJSON(res, 201, model::toJSON(*entry));
}

void JournalHandler::Update(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  auto request = model::parseUpdateJournalEntryRequest(req.body);
  if (!request) return writeError(res, 400, "invalid JSON");
  auto entry = store_->Update(*id, *request);
  if (!entry) return writeError(res, 400, entry.error().message);
  // The tests show an empty body on a missing id ends here as 404, while a body with changes
  // reports the same missing entry through the outer error as 400.
  if (!*entry) return writeError(res, 404, kEntryNotFound);
  writeJSON(res, 200, model::toJSON(**entry));
}

void JournalHandler::Reverse(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  auto entry = store_->Reverse(*id);
  if (!entry) return writeError(res, 400, entry.error().message);
  // An inner refusal, such as an entry already reversed or itself a reversal, goes to
  // writeRefusal, which the tests expect as 409; success is 201 because a new entry is created.
  if (!*entry) return writeRefusal(res, entry->error());
  writeJSON(res, 201, model::toJSON(**entry));
}

void JournalHandler::Delete(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  auto deleted = store_->Delete(*id);
  if (!deleted) return writeError(res, 400, deleted.error().message);
  if (!*deleted) return writeRefusal(res, deleted->error());
  writeOK(res);
}

void JournalHandler::UpdateLineAccount(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  auto accountId = model::parseLineAccountRequest(req.body);
  if (!accountId) return writeError(res, 400, "invalid JSON");
  if (auto moved = store_->UpdateLineAccount(*id, *accountId); !moved)
    return writeError(res, 400, moved.error().message);
  writeOK(res);
}

}  // namespace tallyfox::handler
