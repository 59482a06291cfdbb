#include "app/backup.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace tallyfox::app {
namespace {

constexpr const char* kTempPattern = "tallyfox-backup-XXXXXX.db";
constexpr int kTempSuffixLength = 3;  // ".db" after the random part
constexpr int kWriteBuffer = 4096;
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

// Where the archive's bytes go. After a failure the archive is abandoned: libarchive still
// finishes it when freed, and those bytes are dropped so the sink sees nothing more.
struct SinkTarget {
  const router::ByteSink* sink;
  bool abandoned = false;
};

la_ssize_t writeToSink(struct archive* zip, void* target, const void* data, size_t size) {
  auto* out = static_cast<SinkTarget*>(target);
  if (out->abandoned) return static_cast<la_ssize_t>(size);
  if (!(*out->sink)(static_cast<const char*>(data), size)) {
    archive_set_error(zip, EPIPE, "client connection closed");
    return -1;
  }
  return static_cast<la_ssize_t>(size);
}

struct ArchiveFree {
  void operator()(struct archive* zip) const { archive_write_free(zip); }
};
struct EntryFree {
  void operator()(struct archive_entry* entry) const { archive_entry_free(entry); }
};
using ZipWriter = std::unique_ptr<struct archive, ArchiveFree>;
using ZipEntry = std::unique_ptr<struct archive_entry, EntryFree>;

std::string archiveError(struct archive* zip) {
  const char* text = archive_error_string(zip);
  return text != nullptr ? text : "unknown archive error";
}

// A zip writer with Deflate that hands its output to `target` in 4096-byte blocks, the last
// one not padded.
Result<ZipWriter> openZip(SinkTarget& target) {
  ZipWriter zip(archive_write_new());
  if (!zip) return fail("create zip entry: out of memory");
  bool ready =
      archive_write_set_format_zip(zip.get()) == ARCHIVE_OK &&
      archive_write_set_format_option(zip.get(), "zip", "compression", "deflate") == ARCHIVE_OK &&
      // Names are UTF-8 whatever the process locale, flagged so unzip tools agree.
      archive_write_set_format_option(zip.get(), "zip", "hdrcharset", "UTF-8") == ARCHIVE_OK &&
      archive_write_set_bytes_per_block(zip.get(), kWriteBuffer) == ARCHIVE_OK &&
      archive_write_set_bytes_in_last_block(zip.get(), 1) == ARCHIVE_OK &&
      archive_write_open(zip.get(), &target, nullptr, writeToSink, nullptr) == ARCHIVE_OK;
  if (!ready) return fail("create zip entry: " + archiveError(zip.get()));
  return zip;
}

Result<ZipEntry> fileHeader(const std::string& name, const struct stat& info) {
  ZipEntry entry(archive_entry_new());
  if (!entry) return fail("file header: out of memory");
  archive_entry_set_pathname_utf8(entry.get(), name.c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), info.st_mode & 07777);
  archive_entry_set_size(entry.get(), info.st_size);
  archive_entry_set_mtime(entry.get(), info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  return entry;
}

// Copies the file's `size` bytes, read from the start, into the current entry. A copy that
// ends early fails: the entry would otherwise close as a complete but shortened book.
Status writeData(struct archive* zip, int fd, off_t size) {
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
    if (archive_write_data(zip, buffer.get(), static_cast<size_t>(got)) < 0)
      return fail("write zip entry: " + archiveError(zip));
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
  SinkTarget target{&sink};
  auto zip = openZip(target);
  if (!zip) return std::unexpected(zip.error());
  auto written = [&]() -> Status {
    auto entry = fileHeader(bookName_ + ".db", info_);
    if (!entry) return std::unexpected(entry.error());
    if (archive_write_header(zip->get(), entry->get()) < ARCHIVE_WARN)
      return fail("create zip entry: " + archiveError(zip->get()));
    return writeData(zip->get(), fd_, info_.st_size);
  }();
  if (!written) {
    target.abandoned = true;
    return written;
  }
  // The central directory and the buffer's rest; a failure here is not reported.
  archive_write_close(zip->get());
  return {};
}

}  // namespace tallyfox::app
