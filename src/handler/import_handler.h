// The /api/imports endpoints of the statement upload dialogue: header reading and the preview.
#pragma once

#include <memory>

#include "handler/helpers.h"
#include "store/import_store.h"

namespace tallyfox::handler {

// Both endpoints take a multipart form with the statement as the file part "file".
class ImportHandler {
 public:
  explicit ImportHandler(std::shared_ptr<const store::ImportStore> imports)
      : imports_(std::move(imports)) {}

  // The header cells of a generic statement and the proposed column mapping.
  void Headers(const Request& req, Response& res) const;
  // The parsed rows with hashes, duplicate flags and suggestions; nothing is stored.
  void Preview(const Request& req, Response& res) const;

 private:
  std::shared_ptr<const store::ImportStore> imports_;
};

}  // namespace tallyfox::handler
