#include "router/static_files.h"

#include <archive.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tallyfox::router {
namespace {

// `bytes` inflated as one gzip member; `error` is set when they are not one.
std::string gunzip(std::string_view bytes, std::string& error) {
  struct archive* in = archive_read_new();
  archive_read_support_filter_gzip(in);
  archive_read_support_format_raw(in);
  std::string out;
  struct archive_entry* entry = nullptr;
  if (archive_read_open_memory(in, bytes.data(), bytes.size()) != ARCHIVE_OK ||
      archive_read_next_header(in, &entry) != ARCHIVE_OK ||
      archive_filter_code(in, 0) != ARCHIVE_FILTER_GZIP) {
    error = "not gzip";
    archive_read_free(in);
    return out;
  }
  char buffer[8192];
  la_ssize_t got;
  while ((got = archive_read_data(in, buffer, sizeof buffer)) > 0) out.append(buffer, got);
  if (got < 0) error = archive_error_string(in);
  archive_read_free(in);
  return out;
}

bool isText(std::string_view path) {
  for (std::string_view ext : {".js", ".css", ".html", ".svg", ".json", ".txt", ".map"}) {
    if (path.ends_with(ext)) return true;
  }
  return false;
}

// The client compiled into the program: every text file travels with a gzip form that inflates
// to its bytes; fonts and images, compressed already, have none.
TEST(EmbeddedWebFiles, TextFilesCarryTheirGzipForm) {
  const auto& files = embeddedWebFiles();
  ASSERT_FALSE(files.empty());
  int text = 0, binary = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(std::string(file.path));
    if (!isText(file.path)) {
      ++binary;
      EXPECT_TRUE(file.gzip.empty());
      continue;
    }
    // Only a file of a few bytes may fail to shrink, and go without.
    if (file.gzip.empty()) {
      EXPECT_LT(file.content.size(), 200u);
      continue;
    }
    ++text;
    EXPECT_LT(file.gzip.size(), file.content.size());
    std::string error;
    EXPECT_EQ(gunzip(file.gzip, error), file.content);
    EXPECT_EQ(error, "");
  }
  EXPECT_GT(text, 0);
  EXPECT_GT(binary, 0);
}

}  // namespace
}  // namespace tallyfox::router
