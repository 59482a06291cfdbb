// Backups of a book: a consistent copy in a temporary file, streamed as a one-entry zip.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "db/database.h"
#include "handler/company_service.h"
#include "util/result.h"

namespace tallyfox::app {

// A copy of a book written by VACUUM INTO to a fresh temporary file named
// "tallyfox-backup-XXXXXX.db" in the temporary folder ($TMPDIR, else /tmp), held open for
// reading. Destroying it closes the copy and then removes the file, so no exit leaves
// one behind. Each backup has its own file, so backups may run side by side.
class BackupCopy final : public handler::BookBackup {
 public:
  // Copies `db` as it is at this moment. `bookName` + ".db" names the archive's entry.
  static Result<std::unique_ptr<BackupCopy>> make(db::Database& db, std::string bookName);
  ~BackupCopy() override;
  BackupCopy(const BackupCopy&) = delete;
  BackupCopy& operator=(const BackupCopy&) = delete;

  // Streams a zip archive with one Deflate entry carrying the copy's bytes, size,
  // modification time and mode, through a 4096-byte buffer; neither the archive nor the
  // copy is held in memory.
  Status writeTo(const router::ByteSink& sink) override;

  const std::string& path() const { return path_; }

 private:
  BackupCopy(std::string path, std::string bookName)
      : path_(std::move(path)), bookName_(std::move(bookName)) {}

  const std::string path_;
  const std::string bookName_;
  int fd_ = -1;
  struct stat info_ = {};
};

}  // namespace tallyfox::app
