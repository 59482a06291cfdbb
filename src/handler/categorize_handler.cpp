/*
 * Turns each categorize endpoint into a parse of the path id or body, one store call and a JSON
 * answer. The path id is checked before the body. Body parse failures, empty lists and store
 * refusals of changes answer 400 with the message unchanged; failed reads answer 500. Three local
 * helpers carry the common shapes: a read serialised with model::toJSON, a status-only change, and
 * the two batch moves. Every handler is const and reaches state only through the shared store.
 */
#include "handler/categorize_handler.h"

#include <nlohmann/json.hpp>

#include "model/categorize.h"

namespace tallyfox::handler {
namespace {

using nlohmann::ordered_json;

// Echoes the raw path text, so /api/journal-lines/1x/recategorize answers "invalid id: 1x".
std::string invalidId(const Request& req) { return "invalid id: " + req.param("id"); }

// Answers a store read: the value's JSON, or 500 with the failure.
template <class T>
void answerRead(Response& res, const Result<T>& read) {
  if (!read) return writeError(res, 500, read.error().message);
  writeJSON(res, 200, model::toJSON(*read));
}

// Answers a store change: {"status": "ok"}, or 400 with the failure.
void answerChange(Response& res, const Status& changed) {
  if (!changed) return writeError(res, 400, changed.error().message);
  writeOK(res);
}

// The body's items moved by `move`: {"count": items asked, "status": "ok"}.
template <class Move>
void batchMove(const Request& req, Response& res, Move move) {
  // Parse failures and an empty list are both refused before the store is called.
  auto items = model::parseBatchCategorizeRequest(req.body);
  if (!items) return writeError(res, 400, items.error().message);
  if (items->empty()) return writeError(res, 400, "no items provided");
  // The store gets the whole list in one call, and its failure message goes out unchanged with
  // 400.
  if (auto moved = move(*items); !moved) return writeError(res, 400, moved.error().message);
  writeJSON(res, 200, ordered_json{{"count", items->size()}, {"status", "ok"}});
}

}  // namespace

void CategorizeHandler::List(const Request&, Response& res) const {
  answerRead(res, store_->ListWithTransferHints());
}

void CategorizeHandler::Pair(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, invalidId(req));
  auto otherLine = model::parsePairRequest(req.body);
  if (!otherLine) return writeError(res, 400, otherLine.error().message);
  // A line_id of 0 is refused as missing before the store is asked.
  if (*otherLine == 0) return writeError(res, 400, "line_id is required");
  auto paired = store_->PairTransfer(*id, *otherLine);
  // Pairing can fail at two levels. A store failure answers 400 with its message, while a refusal
  // inside a successful call goes to writeRefusal.
  if (!paired) return writeError(res, 400, paired.error().message);
  if (!*paired) return writeRefusal(res, paired->error());
  writeOK(res);
}

void CategorizeHandler::Count(const Request&, Response& res) const {
  // Answers {"count": n} directly instead of through answerRead, with the same 500 on failure.
  auto count = store_->Count();
  if (!count) return writeError(res, 500, count.error().message);
  writeJSON(res, 200, ordered_json{{"count", *count}});
}

void CategorizeHandler::Suggestions(const Request&, Response& res) const {
  answerRead(res, store_->Suggestions());
}

void CategorizeHandler::FuzzySuggestions(const Request&, Response& res) const {
  auto matches = store_->FuzzySuggestions();
  if (!matches) return writeError(res, 500, matches.error().message);
  // The matches are wrapped under "suggestions", so an empty result reads {"suggestions":{}}.
  writeJSON(res, 200, ordered_json{{"suggestions", model::toJSON(*matches)}});
}

void CategorizeHandler::ApplyRules(const Request&, Response& res) const {
  answerRead(res, store_->ApplyRules());
}

void CategorizeHandler::BatchCategorize(const Request& req, Response& res) const {
  // The lambda lets batchMove share parsing and answering between the categorize and recategorize
  // batches.
  batchMove(req, res, [&](const auto& items) { return store_->BatchCategorize(items); });
}

void CategorizeHandler::Categorize(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, invalidId(req));
  auto request = model::parseCategorizeRequest(req.body);
  if (!request) return writeError(res, 400, request.error().message);
  answerChange(res, store_->Categorize(*id, *request));
}

void CategorizeHandler::Split(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, invalidId(req));
  auto splits = model::parseSplitTransactionRequest(req.body);
  if (!splits) return writeError(res, 400, splits.error().message);
  // An empty split list is refused here, so the store only ever sees at least one share.
  if (splits->empty()) return writeError(res, 400, "at least one split is required");
  answerChange(res, store_->SplitCategorize(*id, *splits));
}

void CategorizeHandler::SearchLines(const Request& req, Response& res) const {
  // The raw text is read first so that a missing or empty account_id says "required", while text
  // that does not parse says "invalid" and quotes it.
  const std::string accountText = req.queryValue("account_id");
  if (accountText.empty()) return writeError(res, 400, "account_id is required");
  auto accountId = queryInt(req, "account_id");
  if (!accountId) return writeError(res, 400, "invalid account_id: " + accountText);
  // The memo text goes to the store as given; an empty memo is not refused.
  answerRead(res, store_->SearchLines(*accountId, req.queryValue("memo")));
}

void CategorizeHandler::Recategorize(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, invalidId(req));
  auto request = model::parseCategorizeRequest(req.body);
  if (!request) return writeError(res, 400, request.error().message);
  answerChange(res, store_->Recategorize(*id, *request));
}

void CategorizeHandler::BatchRecategorize(const Request& req, Response& res) const {
  batchMove(req, res, [&](const auto& items) { return store_->BatchRecategorize(items); });
}

void CategorizeHandler::SmartBatchGroups(const Request&, Response& res) const {
  answerRead(res, store_->SmartBatchGroups());
}

void CategorizeHandler::SmartBatchApprove(const Request& req, Response& res) const {
  auto approvals = model::parseSmartBatchApproveRequest(req.body);
  if (!approvals) return writeError(res, 400, approvals.error().message);
  // An empty approval list is refused before the store runs. Store failures here answer 400, not
  // 500.
  if (approvals->empty()) return writeError(res, 400, "no approvals provided");
  auto approved = store_->SmartBatchApprove(*approvals);
  if (!approved) return writeError(res, 400, approved.error().message);
  writeJSON(res, 200, model::toJSON(*approved));
}

}  // namespace tallyfox::handler
