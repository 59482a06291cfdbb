#include "handler/download.h"

#include <gtest/gtest.h>

namespace tallyfox::handler {
namespace {

// Checks whole headers for plain, spaced, UTF-8 and hostile names.
TEST(Download, AttachmentHeaderIsSafeAndCarriesTheUTF8Name) {
  struct Case {
    const char* name;
    const char* header;
  };
  // In the last case, "\r\n" becomes "__" in both forms, and ':' is kept in the ASCII form but
  // written as %3A in filename*.
  const Case kCases[] = {
      {"ledger-1010.csv",
       "attachment; filename=\"ledger-1010.csv\"; "
       "filename*=UTF-8''ledger-1010.csv"},
      {"My Books 2025 year-end.zip",
       "attachment; filename=\"My Books 2025 year-end.zip\"; "
       "filename*=UTF-8''My%20Books%202025%20year-end.zip"},
      {"Caf\u00e9 2025 year-end.zip",
       "attachment; filename=\"Caf__ 2025 year-end.zip\"; "
       "filename*=UTF-8''Caf%C3%A9%202025%20year-end.zip"},
      // Quotes, path separators and line breaks from a user's book name never reach the header.
      {"a\"b/c\\d\r\nX-Evil: 1.zip",
       "attachment; filename=\"a_b_c_d__X-Evil: 1.zip\"; "
       "filename*=UTF-8''a_b_c_d__X-Evil%3A%201.zip"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(attachmentHeader(c.name), c.header);
  }
}

}  // namespace
}  // namespace tallyfox::handler
