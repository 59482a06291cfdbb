#include "app/backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "util/zip_writer.h"

namespace tallyfox::app {
namespace {

constexpr const char* kTempPattern = "tallyfox-backup-XXXXXX.db";
constexpr int kTempSuffixLength = 3;  // ".db" after the random part
constexpr size_t kReadChunk = 64 * 1024;
constexpr const char* kVacuumInto = "VACUUM INTO ?";

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// A fresh, empty file in the temporary folder; VACUUM INTO accepts an empty target.
Result<std::string> createTempFile() {
  std::error_code ec;
  auto folder = std::filesystem::temp_directory_path(ec);
  if (ec) return fail("create temp file: " + ec.message());
  std::string path = (folder / kTempPattern).string();
  int fd = ::mkstemps(path.data(), kTempSuffixLength);
  if (fd < 0) return fail("create temp file: " + errnoText("open " + path));
  ::close(fd);
  return path;
}

// Copies the file's `size` bytes, read from the start, into the current entry. A copy that
// ends early fails: the entry would otherwise close as a complete but shortened book.
Status writeData(util::ZipWriter& zip, int fd, off_t size) {
  auto buffer = std::make_unique_for_overwrite<char[]>(kReadChunk);
  off_t offset = 0;
  while (true) {
    ssize_t got = ::pread(fd, buffer.get(), kReadChunk, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail("write zip entry: " + errnoText("read backup"));
    if (got == 0) {
      if (offset < size) return fail("write zip entry: the backup copy ended early");
      return {};
    }
    if (auto written = zip.write({buffer.get(), static_cast<size_t>(got)}); !written)
      return written;
    offset += got;
  }
}

}  // namespace

Result<std::unique_ptr<BackupCopy>> BackupCopy::make(db::Database& db, std::string bookName) {
  // Borrowed first: a borrowed connection outlives a book switch that closes `db`.
  auto conn = db.acquire();
  if (!conn) return failWrapped("vacuum into", conn.error());
  auto path = createTempFile();
  if (!path) return std::unexpected(path.error());
  // From here on the destructor removes the file, whatever happens.
  std::unique_ptr<BackupCopy> copy(new BackupCopy(std::move(*path), std::move(bookName)));

  auto vacuum = (*conn)->prepare(kVacuumInto);
  if (!vacuum) return failWrapped("vacuum into", vacuum.error());
  if (auto done = vacuum->bind(1, copy->path_).run(); !done)
    return failWrapped("vacuum into", done.error());

  copy->fd_ = ::open(copy->path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (copy->fd_ < 0) return fail("open backup: " + errnoText("open " + copy->path_));
  if (::fstat(copy->fd_, &copy->info_) != 0)
    return fail("stat backup: " + errnoText("stat " + copy->path_));
  return copy;
}

BackupCopy::~BackupCopy() {
  if (fd_ >= 0) ::close(fd_);
  ::unlink(path_.c_str());
}

Status BackupCopy::writeTo(const router::ByteSink& sink) {
  auto zip = util::ZipWriter::open(sink);
  if (!zip) return std::unexpected(zip.error());
  util::ZipEntryInfo entry{bookName_ + ".db", info_.st_size, info_.st_mtim.tv_sec,
                           info_.st_mtim.tv_nsec, info_.st_mode & 07777};
  if (auto begun = (*zip)->beginEntry(entry); !begun) return begun;
  if (auto written = writeData(**zip, fd_, info_.st_size); !written) return written;
  // The central directory and the buffer's rest; a failure here is not reported.
  (void)(*zip)->finish();
  return {};
}

}  // namespace tallyfox::app
