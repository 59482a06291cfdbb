// Fuzz target: the strict CSV reader over any bytes, read to its end or its first error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "csvparse/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view content(reinterpret_cast<const char*>(data), size);
  tallyfox::csvparse::CsvReader reader(content);
  int lastLine = 0;
  for (;;) {
    auto record = reader.next();
    if (!record || !*record) break;
    // Records start on strictly later lines, or the reader is not advancing.
    if ((*record)->line <= lastLine) __builtin_trap();
    lastLine = (*record)->line;
  }
  return 0;
}
