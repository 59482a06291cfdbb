/*
 * Exercises the company-book HTTP endpoints end to end. Each test builds a request with the test
 * helpers, runs it through the application object's serve method via the fixture's call helper,
 * and checks the status, the headers, and either the JSON or the streamed body. The fixture points
 * the config, home and temporary folders into one temporary folder before the application is
 * built, so listings and leftover files are predictable. The tests cover listing books, browsing
 * folders, opening books whose file names are not UTF-8 by their base64 bytes, and the backup
 * download along with its failure path.
 */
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
#include "util/base64.h"
#include "util/time.h"

namespace tallyfox::handler {
namespace {

using nlohmann::json;

// The book acme.db open through the application object, with the recent list, the home
// folder and the temporary folder kept inside one temporary folder.
class CompanyFileEndpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    // TMPDIR points at this folder. It is created before the book opens, so backups have somewhere
    // to write and browsing the home folder lists it as a directory.
    std::filesystem::create_directory(dir_.path() / "tmp");
    // Opening acme.db makes it the active book, which the listings below mark with active true.
    ASSERT_TRUE(app_.Open(dir_.file("acme.db")));
  }
  void TearDown() override {
    app_.Close();
    // Clearing the pinned date here keeps a test that pins it from affecting later tests, even
    // when it fails early.
    util::pinTodayForTesting(std::nullopt);
  }

  Response call(const std::string& method, const std::string& target, std::string body = "") {
    auto req = testutil::makeRequest(method, target, std::move(body));
    Response res;
    app_.serve(req, res);
    return res;
  }
  Response get(const std::string& target) { return call("GET", target); }

  // Members are built in declaration order: the folder, then the three environment overrides, then
  // the application, so the application sees the overridden variables. Destruction runs in
  // reverse, so the application is gone before the variables are restored.
  testutil::TempDir dir_;
  testutil::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.file("config")};
  testutil::ScopedEnv home_{"HOME", dir_.path().string()};
  testutil::ScopedEnv tmpdir_{"TMPDIR", dir_.file("tmp")};
  app::App app_{router::RouterOptions{}};
};

TEST_F(CompanyFileEndpoints, BooksWithoutAFolderListTheOpenBooksFolder) {
  // A second book beside the open one. Only its .db name matters, and it must be listed as not
  // active.
  std::ofstream(dir_.file("other.db")) << "x";
  auto res = get("/api/company/books");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(json::parse(res.body),
            json::parse(R"([{"name":"acme","path":")" + dir_.file("acme.db") +
                        R"(","active":true},{"name":"other","path":")" + dir_.file("other.db") +
                        R"(","active":false}])"));
}

TEST_F(CompanyFileEndpoints, BrowseAnswersTheFolderAndItsErrors) {
  // The tilde resolves to HOME, which the fixture set to the temporary folder, so the expected
  // entries are known exactly.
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

  // Nothing has been written to tmp yet, so an empty folder must give an empty array rather than a
  // missing key.
  auto empty = get("/api/company/browse?dir=" + dir_.file("tmp"));
  ASSERT_EQ(empty.status, 200);
  EXPECT_EQ(json::parse(empty.body)["entries"], json::array());

  // A folder that does not exist is reported as a 500 with the read directory prefix.
  auto missing = get("/api/company/browse?dir=" + dir_.file("missing"));
  EXPECT_EQ(missing.status, 500);
  EXPECT_TRUE(json::parse(missing.body)["error"].get<std::string>().starts_with("read directory: "))
      << missing.body;
}

// A book whose file name is not UTF-8 is shown as text with U+FFFD and opened again by its
// exact bytes, never as a new book under the replaced name.
TEST_F(CompanyFileEndpoints, PathsThatAreNotUTF8TravelAsExactBytes) {
  // The lone byte makes this name invalid UTF-8, so the text form shown to clients replaces it
  // with U+FFFD.
  const std::string folder = dir_.file("caf\xe9");
  const std::string book = folder + "/caf\xe9.db";
  const std::string shown = dir_.file("caf\uFFFD") + "/caf\uFFFD.db";
  std::filesystem::create_directory(folder);
  // Only path_b64 is sent, so the server has to open the exact bytes. The reply gives the replaced
  // text path alongside the original bytes.
  auto opened = call("POST", "/api/company/open", json{{"path_b64", util::toBase64(book)}}.dump());
  ASSERT_EQ(opened.status, 200) << opened.body;
  EXPECT_EQ(json::parse(opened.body), (json{{"name", "caf\uFFFD"},
                                            {"path", shown},
                                            {"path_b64", util::toBase64(book)},
                                            {"business_name", ""}}));
  // The file exists under the byte name, which shows it was not created under the replaced name.
  ASSERT_TRUE(std::filesystem::exists(book));

  auto recent = json::parse(get("/api/company/recent").body);
  EXPECT_EQ(recent[0]["path"], shown);
  EXPECT_EQ(util::fromBase64(recent[0]["path_b64"].get<std::string>()), book);
  // The second recent entry has a UTF-8 path, so it carries no base64 form.
  EXPECT_FALSE(recent[1].contains("path_b64")) << "only paths that are not UTF-8 carry it";

  auto browsed = get("/api/company/browse?dir=" + dir_.path().string());
  auto listed = json::parse(browsed.body)["entries"];
  // Among the home folder's entries, only the non-UTF-8 folder should carry path_b64.
  auto entry = std::find_if(listed.begin(), listed.end(),
                            [](const json& e) { return e.contains("path_b64"); });
  ASSERT_NE(entry, listed.end()) << browsed.body;
  EXPECT_EQ(util::fromBase64((*entry)["path_b64"].get<std::string>()), folder);

  auto inside = json::parse(get("/api/company/browse?dir=" + folder).body);
  EXPECT_EQ(util::fromBase64(inside["path_b64"].get<std::string>()), folder);
  // The parent is the temporary root, whose path is valid UTF-8, so no parent_b64 is added.
  EXPECT_FALSE(inside.contains("parent_b64"));
  EXPECT_EQ(util::fromBase64(inside["entries"][0]["path_b64"].get<std::string>()), book);

  // The text path names a different file: opening it by that name is not the same book.
  call("POST", "/api/company/open", json{{"path", dir_.file("acme.db")}}.dump());
  ASSERT_EQ(
      call("POST", "/api/company/open", json{{"path_b64", util::toBase64(book)}}.dump()).status,
      200);
  // A single file in the folder shows that reopening by bytes reused the existing book instead of
  // creating another.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);

  // Input that is not valid base64 is a client error with a fixed message.
  auto bad = call("POST", "/api/company/open", R"({"path_b64":"not base64!"})");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(json::parse(bad.body)["error"], "path_b64 is not base64");
}

TEST_F(CompanyFileEndpoints, BackupStreamsAZipNamedAfterTheBookAndDay) {
  // Pinning the date fixes the download file name.
  util::pinTodayForTesting("2026-12-14");
  auto res = get("/api/company/backup");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.header("Content-Type"), "application/zip");
  EXPECT_EQ(res.header("Content-Disposition"), R"(attachment; filename="acme-2026-12-14.zip")");
  // The body is streamed, so no length is announced up front.
  EXPECT_EQ(res.header("Content-Length"), "");
  ASSERT_TRUE(res.stream);

  std::string bytes;
  testing::internal::CaptureStdout();
  // The sink returns true to keep receiving chunks. The zip is only complete once the stream
  // returns.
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
  // The archive must hold exactly one entry, the book under its own file name.
  std::string error;
  auto entries = testutil::readZip(bytes, error);
  ASSERT_EQ(entries.size(), 1u) << error;
  EXPECT_EQ(entries[0].name, "acme.db");
  res = Response{};  // drops the stream and with it the copy
  // Once the response is destroyed, no temporary copy may remain in tmp.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "tmp"));
}

TEST_F(CompanyFileEndpoints, BackupFailureIsPlainText) {
  util::pinTodayForTesting("2026-12-14");
  // Pointing TMPDIR at a missing folder makes the temporary copy fail. The override ends with this
  // test's scope.
  testutil::ScopedEnv noTemp("TMPDIR", dir_.file("missing"));
  auto res = get("/api/company/backup");
  EXPECT_EQ(res.status, 500);
  EXPECT_FALSE(res.stream);
  EXPECT_TRUE(res.body.starts_with("create temp file: ")) << res.body;
  EXPECT_TRUE(res.body.ends_with("\n"));
  EXPECT_EQ(res.header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(res.header("X-Content-Type-Options"), "nosniff");
  // Even the error response keeps the attachment header with the dated file name.
  EXPECT_EQ(res.header("Content-Disposition"), R"(attachment; filename="acme-2026-12-14.zip")");
}

}  // namespace
}  // namespace tallyfox::handler
