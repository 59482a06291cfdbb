// The /api/rules endpoints: list, show, edit and delete learned categorization rules.
#pragma once

#include <memory>

#include "handler/helpers.h"
#include "store/rule_store.h"

namespace tallyfox::handler {

class RuleHandler {
 public:
  explicit RuleHandler(std::shared_ptr<const store::RuleStore> rules) : rules_(std::move(rules)) {}

  void List(const Request& req, Response& res) const;
  void Get(const Request& req, Response& res) const;
  void Update(const Request& req, Response& res) const;
  void Delete(const Request& req, Response& res) const;

 private:
  std::shared_ptr<const store::RuleStore> rules_;
};

}  // namespace tallyfox::handler
