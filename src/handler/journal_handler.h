// The /api/journal-entries endpoints and moving one journal line to another account.
#pragma once

#include <memory>

#include "handler/helpers.h"
#include "store/journal_store.h"

namespace tallyfox::handler {

// Keeps no per-request state; each method reads one request and ends every path by writing exactly
// one response.
class JournalHandler {
 public:
  // Shares ownership of a read-only store handle, so the store lives at least as long as this
  // handler.
  explicit JournalHandler(std::shared_ptr<const store::JournalStore> store)
      : store_(std::move(store)) {}

  void List(const Request& req, Response& res) const;
  void Get(const Request& req, Response& res) const;
  void Create(const Request& req, Response& res) const;
  void Update(const Request& req, Response& res) const;
  void Reverse(const Request& req, Response& res) const;
  void Delete(const Request& req, Response& res) const;
  void UpdateLineAccount(const Request& req, Response& res) const;

 private:
  std::shared_ptr<const store::JournalStore> store_;
};

}  // namespace tallyfox::handler
