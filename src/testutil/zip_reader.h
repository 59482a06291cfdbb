// Test helper: the entries of a zip archive held in memory, read with libarchive.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tallyfox::testutil {

struct ZipEntry {
  std::string name;  // empty when the process locale cannot show it
  std::string content;
  int64_t size = 0;  // as the entry header states it
  int64_t mtime = 0;
  unsigned mode = 0;
};

// Every entry of `bytes`; `error` is set when the archive cannot be read to its end.
inline std::vector<ZipEntry> readZip(const std::string& bytes, std::string& error) {
  std::vector<ZipEntry> entries;
  struct archive* zip = archive_read_new();
  archive_read_support_format_zip(zip);
  if (archive_read_open_memory(zip, bytes.data(), bytes.size()) != ARCHIVE_OK) {
    error = archive_error_string(zip);
    archive_read_free(zip);
    return entries;
  }
  struct archive_entry* header = nullptr;
  int rc;
  while ((rc = archive_read_next_header(zip, &header)) != ARCHIVE_EOF) {
    if (rc < ARCHIVE_WARN) {  // a warning is only a name the locale cannot show
      error = archive_error_string(zip);
      break;
    }
    const char* name = archive_entry_pathname(header);
    ZipEntry entry{name != nullptr ? name : "", "", archive_entry_size(header),
                   archive_entry_mtime(header), archive_entry_perm(header)};
    char buffer[8192];
    la_ssize_t got;
    while ((got = archive_read_data(zip, buffer, sizeof buffer)) > 0)
      entry.content.append(buffer, got);
    if (got < 0) {
      error = archive_error_string(zip);
      break;
    }
    entries.push_back(std::move(entry));
  }
  archive_read_free(zip);
  return entries;
}

}  // namespace tallyfox::testutil
