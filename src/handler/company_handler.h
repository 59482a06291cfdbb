// The /api/company endpoints: the open book's identity, switching books, recent books,
// book files and the backup download.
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

 private:
  // The company info with the business name read from the settings (empty when unreadable).
  model::CompanyInfo infoWithBusinessName() const;

  CompanyService& svc_;
};

}  // namespace tallyfox::handler
