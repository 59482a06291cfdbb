/*
 * Implements the reconciliation endpoints: each method parses the path id, query or JSON body,
 * calls the shared store and answers with JSON. Input that fails to parse gets 400. Store errors
 * get 400 on create, update and toggle, but 500 on list and get. When Get or Update finds no
 * reconciliation, the answer is 404 with kNotFound.
 */
#include "handler/reconciliation_handler.h"

#include <nlohmann/json.hpp>

#include "model/reconciliation.h"

namespace tallyfox::handler {
namespace {

constexpr const char* kNotFound = "reconciliation not found";

}  // namespace

void ReconciliationHandler::Create(const Request& req, Response& res) const {
  auto body = model::parseCreateReconciliationRequest(req.body);
  if (!body) return writeError(res, 400, body.error().message);
  auto created = store_->Create(body->accountId, body->statementDate, body->statementBal);
  if (!created) return writeError(res, 400, created.error().message);
  writeJSON(res, 201, model::toJSON(*created));
}

void ReconciliationHandler::List(const Request& req, Response& res) const {
  const std::string text = req.queryValue("account_id");
  // The raw text is checked first, so a missing or empty value gets its own message, apart from
  // text that queryInt rejects.
  if (text.empty()) return writeError(res, 400, "account_id is required");
  auto accountId = queryInt(req, "account_id");
  if (!accountId) return writeError(res, 400, "invalid account_id: " + text);
  auto reconciliations = store_->List(*accountId);
  if (!reconciliations) return writeError(res, 500, reconciliations.error().message);
  writeJSON(res, 200, model::toJSON(*reconciliations));
}

void ReconciliationHandler::Get(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  auto detail = store_->GetDetail(*id);
  if (!detail) return writeError(res, 500, detail.error().message);
  // The store answers with an expected that holds an optional: the outer failure is a store error,
  // and an empty inner value means the id matched nothing.
  if (!*detail) return writeError(res, 404, kNotFound);
  writeJSON(res, 200, model::toJSON(**detail));
}

void ReconciliationHandler::Update(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  auto body = model::parseUpdateReconciliationRequest(req.body);
  if (!body) return writeError(res, 400, body.error().message);
  auto detail = store_->Update(*id, body->clearedLineIds, body->finalize);
  if (!detail) return writeError(res, 400, detail.error().message);
  if (!*detail) return writeError(res, 404, kNotFound);
  writeJSON(res, 200, model::toJSON(**detail));
}

void ReconciliationHandler::ToggleLineRecon(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, "invalid id");
  auto line = store_->ToggleLineRecon(*id);
  // Every store failure maps to 400 here, including an unknown line id, since this path has no
  // not-found branch.
  if (!line) return writeError(res, 400, line.error().message);
  writeJSON(res, 200, model::toJSON(*line));
}

}  // namespace tallyfox::handler
