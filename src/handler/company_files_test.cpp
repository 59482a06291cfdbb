#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "handler/company_handler.h"
#include "testutil/http.h"
#include "testutil/scoped_env.h"
#include "testutil/temp_dir.h"
#include "testutil/zip_reader.h"
#include "util/time.h"

namespace tallyfox::handler {
namespace {

using nlohmann::json;

// The book acme.db open through the application object, with the recent list, the home
// folder and the temporary folder kept inside one temporary folder.
class CompanyFileEndpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.path() / "tmp");
    ASSERT_TRUE(app_.Open(dir_.file("acme.db")));
  }
  void TearDown() override {
    app_.Close();
    util::pinTodayForTesting(std::nullopt);
  }

  Response get(const std::string& target) {
    auto req = testutil::makeRequest("GET", target);
    Response res;
    app_.serve(req, res);
    return res;
  }

  testutil::TempDir dir_;
  testutil::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.file("config")};
  testutil::ScopedEnv home_{"HOME", dir_.path().string()};
  testutil::ScopedEnv tmpdir_{"TMPDIR", dir_.file("tmp")};
  app::App app_{router::RouterOptions{}};
};

TEST_F(CompanyFileEndpoints, BooksWithoutAFolderListTheOpenBooksFolder) {
  std::ofstream(dir_.file("other.db")) << "x";
  auto res = get("/api/company/books");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(json::parse(res.body),
            json::parse(R"([{"name":"acme","path":")" + dir_.file("acme.db") +
                        R"(","active":true},{"name":"other","path":")" + dir_.file("other.db") +
                        R"(","active":false}])"));
}

TEST_F(CompanyFileEndpoints, BrowseAnswersTheFolderAndItsErrors) {
  auto home = get("/api/company/browse?dir=~");
  ASSERT_EQ(home.status, 200) << home.body;
  // Keys in their documented order; "active" only on the open book.
  EXPECT_EQ(home.body, R"({"path":")" + dir_.path().string() + R"(","parent":")" +
                           dir_.path().parent_path().string() +
                           R"(","entries":[{"name":"config","is_dir":true,"path":")" +
                           dir_.file("config") + R"("},{"name":"tmp","is_dir":true,"path":")" +
                           dir_.file("tmp") + R"("},{"name":"acme","is_dir":false,"path":")" +
                           dir_.file("acme.db") +
                           R"(","active":true}]})"
                           "\n");

  auto empty = get("/api/company/browse?dir=" + dir_.file("tmp"));
  ASSERT_EQ(empty.status, 200);
  EXPECT_EQ(json::parse(empty.body)["entries"], json::array());

  auto missing = get("/api/company/browse?dir=" + dir_.file("missing"));
  EXPECT_EQ(missing.status, 500);
  EXPECT_TRUE(json::parse(missing.body)["error"].get<std::string>().starts_with("read directory: "))
      << missing.body;
}

TEST_F(CompanyFileEndpoints, BackupStreamsAZipNamedAfterTheBookAndDay) {
  util::pinTodayForTesting("2026-12-14");
  auto res = get("/api/company/backup");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.header("Content-Type"), "application/zip");
  EXPECT_EQ(res.header("Content-Disposition"), R"(attachment; filename="acme-2026-12-14.zip")");
  EXPECT_EQ(res.header("Content-Length"), "");
  ASSERT_TRUE(res.stream);

  std::string bytes;
  testing::internal::CaptureStdout();
  res.stream([&](const char* data, size_t size) {
    bytes.append(data, size);
    return true;
  });
  std::string logged = testing::internal::GetCapturedStdout();
  // The request log waits for the stream, so it counts the bytes really sent.
  EXPECT_NE(logged.find(fmt::format(
                "/api/company/backup HTTP/1.1\" from 127.0.0.1:50000 - 200 {}B in ", bytes.size())),
            std::string::npos)
      << logged;
  std::string error;
  auto entries = testutil::readZip(bytes, error);
  ASSERT_EQ(entries.size(), 1u) << error;
  EXPECT_EQ(entries[0].name, "acme.db");
  res = Response{};  // drops the stream and with it the copy
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "tmp"));
}

TEST_F(CompanyFileEndpoints, BackupFailureIsPlainText) {
  util::pinTodayForTesting("2026-12-14");
  testutil::ScopedEnv noTemp("TMPDIR", dir_.file("missing"));
  auto res = get("/api/company/backup");
  EXPECT_EQ(res.status, 500);
  EXPECT_FALSE(res.stream);
  EXPECT_TRUE(res.body.starts_with("create temp file: ")) << res.body;
  EXPECT_TRUE(res.body.ends_with("\n"));
  EXPECT_EQ(res.header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(res.header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(res.header("Content-Disposition"), R"(attachment; filename="acme-2026-12-14.zip")");
}

}  // namespace
}  // namespace tallyfox::handler
