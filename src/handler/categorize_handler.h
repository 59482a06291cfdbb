// The /api/uncategorized and /api/journal-lines search and recategorize endpoints: the queue,
// its suggestions, moves, splits, apply-rules and smart batches.
#pragma once

#include <memory>

#include "handler/helpers.h"
#include "store/categorize_store.h"

namespace tallyfox::handler {

// Path ids that do not parse answer 400 "invalid id: <path text>". Reads answer store failures
// with 500; moves, splits and approvals with 400.
class CategorizeHandler {
 public:
  explicit CategorizeHandler(std::shared_ptr<const store::CategorizeStore> store)
      : store_(std::move(store)) {}

  void List(const Request& req, Response& res) const;
  void Count(const Request& req, Response& res) const;
  void Suggestions(const Request& req, Response& res) const;
  void FuzzySuggestions(const Request& req, Response& res) const;
  void ApplyRules(const Request& req, Response& res) const;
  void BatchCategorize(const Request& req, Response& res) const;
  void Categorize(const Request& req, Response& res) const;
  void Split(const Request& req, Response& res) const;
  // Merges the path's queue line with the transfer half named by {"line_id": L}: 200
  // {"status": "ok"}, 409 when the two no longer pair.
  void Pair(const Request& req, Response& res) const;
  void SearchLines(const Request& req, Response& res) const;
  void Recategorize(const Request& req, Response& res) const;
  void BatchRecategorize(const Request& req, Response& res) const;
  void SmartBatchGroups(const Request& req, Response& res) const;
  void SmartBatchApprove(const Request& req, Response& res) const;

 private:
  std::shared_ptr<const store::CategorizeStore> store_;
};

}  // namespace tallyfox::handler
