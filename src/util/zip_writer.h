// A zip archive with Deflate written as it is made, entry by entry, to a byte sink (libarchive).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

struct archive;

namespace tallyfox::util {

// Takes `size` bytes of the archive; false when they cannot be delivered (the client left).
using ZipSink = std::function<bool(const char* data, size_t size)>;

// The file attributes of an entry. Without a size the entry's length is written after its data
// (a data descriptor), so data of unknown length streams too.
struct ZipEntryInfo {
  std::string name;  // UTF-8
  std::optional<int64_t> size;
  time_t mtime = 0;
  long mtimeNanos = 0;
  unsigned perm = 0644;
};

// Hands the archive to `sink` in 4096-byte blocks, the last one not padded. `sink` must outlive
// the writer. Not thread-safe. After a failure the archive is abandoned: nothing more reaches
// the sink, and finish() is not to be called.
class ZipWriter {
 public:
  static Result<std::unique_ptr<ZipWriter>> open(const ZipSink& sink);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts the next entry; its data follows through write().
  Status beginEntry(const ZipEntryInfo& info);
  Status write(std::string_view data);
  // An entry holding `content`, of known size.
  Status addFile(std::string name, std::string_view content, time_t mtime);
  // Writes the central directory and the buffer's rest.
  Status finish();

 private:
  explicit ZipWriter(const ZipSink& sink) : sink_(&sink) {}
  static ptrdiff_t deliver(struct archive* zip, void* self, const void* data, size_t size);
  Status failed(std::string_view what);

  const ZipSink* sink_;
  struct archive* zip_ = nullptr;
  bool abandoned_ = false;
};

}  // namespace tallyfox::util
