// The /api/company endpoints: the open book's identity, switching books, recent books,
// book files and the backup download; and /api/settings, the few settings the client keeps.
#pragma once

#include "handler/company_service.h"
#include "handler/helpers.h"

namespace tallyfox::handler {

class CompanyHandler {
 public:
  // `svc` must outlive the handler (it is the application object).
  explicit CompanyHandler(CompanyService& svc) : svc_(svc) {}

  void Get(const Request& req, Response& res) const;
  void Update(const Request& req, Response& res) const;
  void Open(const Request& req, Response& res) const;
  void Recent(const Request& req, Response& res) const;
  void ListBooks(const Request& req, Response& res) const;
  void Browse(const Request& req, Response& res) const;
  void Backup(const Request& req, Response& res) const;
  // GET and PUT /settings/{key}: {"key", "value"}, "" for a key never set. Only the keys the
  // client keeps are reachable; the book's other settings steer imports and stay out of reach.
  void GetSetting(const Request& req, Response& res) const;
  void PutSetting(const Request& req, Response& res) const;

 private:
  // The company info with the business name read from the settings (empty when unreadable).
  model::CompanyInfo infoWithBusinessName() const;

  CompanyService& svc_;
};

}  // namespace tallyfox::handler
