/*
 * Serves the rule endpoints by turning each request into one call on the shared rule store and
 * mapping the outcome to a status. A bad id or body gives 400, a missing rule 404 and a failed
 * list 500. Success writes the rule JSON or the plain ok reply.
 */
#include "handler/rule_handler.h"

#include <nlohmann/json.hpp>

#include "model/json_list.h"
#include "model/rule.h"

namespace tallyfox::handler {
namespace {

// Echoes the raw id path parameter, so "/api/rules/1.5" answers "invalid id: 1.5".
std::string invalidId(const Request& req) { return "invalid id: " + req.param("id"); }

}  // namespace

void RuleHandler::List(const Request&, Response& res) const {
  auto rules = rules_->List();
  if (!rules) return writeError(res, 500, rules.error().message);
  writeJSON(res, 200, model::listOf(*rules));
}

void RuleHandler::Get(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, invalidId(req));
  auto rule = rules_->Get(*id);
  // A rule that fails to load and a rule that is absent both answer 404, so a stored rule with
  // unreadable splits looks missing here.
  if (!rule || !*rule) return writeError(res, 404, "rule not found");
  writeJSON(res, 200, model::toJSON(**rule));
}

void RuleHandler::Update(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, invalidId(req));
  auto request = model::parseUpdateRuleRequest(req.body);
  if (!request) return writeError(res, 400, "invalid JSON");
  // Store refusals, such as an unknown account or neither account_id nor splits, go back as 400
  // with the store's own message.
  if (auto updated = rules_->Update(*id, *request); !updated)
    return writeError(res, 400, updated.error().message);
  writeOK(res);
}

void RuleHandler::Delete(const Request& req, Response& res) const {
  auto id = parseId(req);
  if (!id) return writeError(res, 400, invalidId(req));
  if (auto deleted = rules_->Delete(*id); !deleted)
    return writeError(res, 404, deleted.error().message);
  writeOK(res);
}

}  // namespace tallyfox::handler
