// The client shipped in web/release must be the one its sources build: the sources' hash,
// recomputed here without Node.js, must equal the one recorded when the release was made.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kWeb = fs::path(TALLYFOX_SOURCE_DIR) / "web";

// The files the client is built from, as paths under web/, in byte order.
std::vector<std::string> clientSources() {
  std::vector<std::string> paths{"index.html", "package-lock.json", "vite.config.ts"};
  for (const char* folder : {"public", "src"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kWeb / folder)) {
      if (entry.is_regular_file()) paths.push_back(entry.path().lexically_relative(kWeb).string());
    }
  }
  std::ranges::sort(paths);
  return paths;
}

// As scripts/client-source-hash: per file its path, NUL, size in decimal, NUL, then its bytes.
std::string sourceHash() {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  for (const auto& path : clientSources()) {
    std::ifstream in(kWeb / path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string head = path + '\0' + std::to_string(bytes.size()) + '\0';
    EVP_DigestUpdate(ctx.get(), head.data(), head.size());
    EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size());
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &size);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

TEST(ClientRelease, IsBuiltFromTheSourcesInTheCheckout) {
  std::ifstream recorded(kWeb / "release" / "SOURCE.sha256");
  std::string hash;
  recorded >> hash;
  ASSERT_TRUE(fs::exists(kWeb / "release" / "client.tar.gz"));
  EXPECT_EQ(hash, sourceHash())
      << "web/ changed since the shipped client was built: run `make web` and commit web/release";
}

}  // namespace
