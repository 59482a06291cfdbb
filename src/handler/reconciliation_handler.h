// The /api/reconciliations endpoints and the journal-line cleared toggle.
#pragma once

#include <memory>

#include "handler/helpers.h"
#include "store/reconciliation_store.h"

namespace tallyfox::handler {

class ReconciliationHandler {
 public:
  explicit ReconciliationHandler(std::shared_ptr<const store::ReconciliationStore> store)
      : store_(std::move(store)) {}

  // POST /reconciliations: 201 with the new reconciliation.
  void Create(const Request& req, Response& res) const;
  // GET /reconciliations?account_id=N: 200 with the account's reconciliations, newest first.
  void List(const Request& req, Response& res) const;
  // GET /reconciliations/{id}: 200 with the detail.
  void Get(const Request& req, Response& res) const;
  // PUT /reconciliations/{id}: saves the cleared lines, finalizes on request; 200 with the detail.
  void Update(const Request& req, Response& res) const;
  // PATCH /journal-lines/{id}/recon: 200 with the toggled line.
  void ToggleLineRecon(const Request& req, Response& res) const;

 private:
  std::shared_ptr<const store::ReconciliationStore> store_;
};

}  // namespace tallyfox::handler
