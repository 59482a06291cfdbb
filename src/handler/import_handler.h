// The /api/imports endpoints: the upload dialogue's headers, preview and commit, and the list and
// undo of past imports.
#pragma once

#include <memory>

#include "handler/helpers.h"
#include "store/import_history.h"
#include "store/import_store.h"

namespace tallyfox::handler {

// Headers and Preview take a multipart form with the statement as the file part "file";
// Commit takes the reviewed rows as JSON.
class ImportHandler {
 public:
  ImportHandler(std::shared_ptr<const store::ImportStore> imports,
                std::shared_ptr<const store::ImportHistory> history)
      : imports_(std::move(imports)), history_(std::move(history)) {}

  // The header cells of a generic statement, the proposed column mapping and the one saved by
  // the last commit of the same header row; refused for other formats and bank downloads.
  void Headers(const Request& req, Response& res) const;
  // The parsed rows with hashes, duplicate flags and suggestions; nothing is stored. For a
  // bank download, the file's statements and the chosen one's stated balance.
  void Preview(const Request& req, Response& res) const;
  // Writes the reviewed rows as one import; 201 with the stored import, any failure 400.
  void Commit(const Request& req, Response& res) const;
  // Every past import, newest first.
  void List(const Request& req, Response& res) const;
  // Deletes import {id} whole: {"status": "ok", "entries_deleted": N}; 404 when there is no
  // such import, 409 when a reconciled line or a reversal keeps it.
  void Undo(const Request& req, Response& res) const;

 private:
  std::shared_ptr<const store::ImportStore> imports_;
  std::shared_ptr<const store::ImportHistory> history_;
};

}  // namespace tallyfox::handler
