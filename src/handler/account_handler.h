// The /api/accounts endpoints: the chart with balances, one account, and its ledger.
#pragma once

#include <memory>

#include "handler/helpers.h"
#include "store/account_store.h"

namespace tallyfox::handler {

class AccountHandler {
 public:
  explicit AccountHandler(std::shared_ptr<const store::AccountStore> store)
      : store_(std::move(store)) {}

  void List(const Request& req, Response& res) const;
  void Get(const Request& req, Response& res) const;
  void Create(const Request& req, Response& res) const;
  void Update(const Request& req, Response& res) const;
  void Ledger(const Request& req, Response& res) const;
  // The chart with balances, and an account's whole ledger (its filters, no paging), as CSV.
  void ListCSV(const Request& req, Response& res) const;
  void LedgerCSV(const Request& req, Response& res) const;

 private:
  std::shared_ptr<const store::AccountStore> store_;
};

}  // namespace tallyfox::handler
