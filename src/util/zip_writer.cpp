/*
 * Streams a zip archive through libarchive, which calls deliver with each finished block, and
 * deliver passes it on to the caller's sink. open sets Deflate, UTF-8 names and 4096-byte blocks
 * with an unpadded last block, then opens the archive with the writer as callback data. Entries go
 * through beginEntry then write, or addFile in one call, and finish closes the archive. Any
 * libarchive failure in these sets abandoned_, after which deliver drops each block, including
 * those flushed when the destructor frees the archive.
 */
#include "util/zip_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>

namespace tallyfox::util {
namespace {

// The block size given to libarchive. Data reaches the sink in blocks of this many bytes.
constexpr int kWriteBuffer = 4096;

std::string archiveError(struct archive* zip) {
  const char* text = archive_error_string(zip);
  return text != nullptr ? text : "unknown archive error";
}

}  // namespace

// self is the ZipWriter given to archive_write_open. Returning size reports every byte as taken.
// An abandoned writer claims its bytes without sending them. A refusing sink records EPIPE and
// returns -1, so the libarchive call that wrote fails with that message.
ptrdiff_t ZipWriter::deliver(struct archive* zip, void* self, const void* data, size_t size) {
  auto* writer = static_cast<ZipWriter*>(self);
  if (writer->abandoned_) return static_cast<ptrdiff_t>(size);
  if (!(*writer->sink_)(static_cast<const char*>(data), size)) {
    archive_set_error(zip, EPIPE, "client connection closed");
    return -1;
  }
  return static_cast<ptrdiff_t>(size);
}

// The writer exists before the archive, so an early return still frees zip_ through the
// destructor. A last block of 1 byte means the final block is not padded.
Result<std::unique_ptr<ZipWriter>> ZipWriter::open(const ZipSink& sink) {
  std::unique_ptr<ZipWriter> writer(new ZipWriter(sink));
  writer->zip_ = archive_write_new();
  struct archive* zip = writer->zip_;
  if (zip == nullptr) return fail("create zip entry: out of memory");
  bool ready =
      archive_write_set_format_zip(zip) == ARCHIVE_OK &&
      archive_write_set_format_option(zip, "zip", "compression", "deflate") == ARCHIVE_OK &&
      // Names are UTF-8 whatever the process locale, flagged so unzip tools agree.
      archive_write_set_format_option(zip, "zip", "hdrcharset", "UTF-8") == ARCHIVE_OK &&
      archive_write_set_bytes_per_block(zip, kWriteBuffer) == ARCHIVE_OK &&
      archive_write_set_bytes_in_last_block(zip, 1) == ARCHIVE_OK &&
      archive_write_open(zip, writer.get(), nullptr, deliver, nullptr) == ARCHIVE_OK;
  if (!ready) return fail("create zip entry: " + archiveError(zip));
  return writer;
}

ZipWriter::~ZipWriter() {
  // Freeing an archive not closed finishes it; an abandoned one's bytes are dropped in deliver.
  if (zip_ != nullptr) archive_write_free(zip_);
}

Status ZipWriter::failed(std::string_view what) {
  abandoned_ = true;
  return fail(std::string(what) + ": " + archiveError(zip_));
}

// The entry is freed on every return. Size is set only when known. A result below ARCHIVE_WARN is
// a failure, while a warning is accepted.
Status ZipWriter::beginEntry(const ZipEntryInfo& info) {
  std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(archive_entry_new(),
                                                                               archive_entry_free);
  if (!entry) return fail("file header: out of memory");
  archive_entry_set_pathname_utf8(entry.get(), info.name.c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), info.perm);
  if (info.size) archive_entry_set_size(entry.get(), *info.size);
  archive_entry_set_mtime(entry.get(), info.mtime, info.mtimeNanos);
  if (archive_write_header(zip_, entry.get()) < ARCHIVE_WARN) return failed("create zip entry");
  return {};
}

Status ZipWriter::write(std::string_view data) {
  // Empty data makes no call. A negative result is a failure, including a sink that refused a
  // block.
  if (!data.empty() && archive_write_data(zip_, data.data(), data.size()) < 0)
    return failed("write zip entry");
  return {};
}

Status ZipWriter::addFile(std::string name, std::string_view content, time_t mtime) {
  // Passing the content's length lets the header carry the size. Permissions take ZipEntryInfo's
  // 0644 default.
  ZipEntryInfo info{std::move(name), static_cast<int64_t>(content.size()), mtime};
  if (auto begun = beginEntry(info); !begun) return begun;
  return write(content);
}

Status ZipWriter::finish() {
  // Closing flushes the last block, so a sink refusal can surface here too.
  if (archive_write_close(zip_) != ARCHIVE_OK) return failed("close zip");
  return {};
}

}  // namespace tallyfox::util
