// Test helper: a temporary book served through the application object, with plain SQL beside.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "testutil/http.h"
#include "testutil/temp_book.h"

namespace tallyfox::testutil {

// A seeded book behind the real router and wiring; recent books go to a scoped config folder.
// The SQL helpers of TempBook work on a second handle, for what no endpoint can do.
class ServedBook : public TempBook {
 public:
  struct Reply {
    int status = 0;
    std::string raw;            // the body as sent, for bytes and key order
    nlohmann::json body;        // null when the answer is not JSON
    router::Response response;  // the whole answer, for its headers
  };

  ServedBook() { reopen(); }
  ~ServedBook() { app_.Close(); }
  ServedBook(const ServedBook&) = delete;
  ServedBook& operator=(const ServedBook&) = delete;

  // Opens the book again, as a restart of the program would.
  void reopen() {
    auto opened = app_.Open(path());
    EXPECT_TRUE(opened.has_value()) << opened.error().message;
  }

  // A JSON answer written as a stream is read whole into `raw`; other streams (downloads) are
  // left to the test.
  Reply serve(router::Request req) const {
    router::Response res;
    app_.serve(req, res);
    std::string raw = res.body;
    if (res.stream && res.header("Content-Type") == "application/json") {
      res.stream([&raw](const char* data, size_t size) {
        raw.append(data, size);
        return true;
      });
    }
    auto json = nlohmann::json::parse(raw, nullptr, /*allow_exceptions=*/false);
    return {res.status, std::move(raw), json.is_discarded() ? nlohmann::json() : json,
            std::move(res)};
  }
  // One request to `target` ("/api/accounts?type=asset"), as makeRequest builds it.
  Reply call(std::string method, std::string target, std::string body = "") const {
    return serve(makeRequest(std::move(method), std::move(target), std::move(body)));
  }
  Reply get(std::string target) const { return call("GET", std::move(target)); }
  Reply post(std::string target, const nlohmann::json& body) const {
    return call("POST", std::move(target), body.dump());
  }
  Reply put(std::string target, const nlohmann::json& body) const {
    return call("PUT", std::move(target), body.dump());
  }
  Reply patch(std::string target, const nlohmann::json& body) const {
    return call("PATCH", std::move(target), body.dump());
  }

  // Creates an account through the API; returns its id (0 on failure, which is reported).
  int64_t postAccount(const std::string& code, const std::string& name,
                      const std::string& type) const {
    auto reply = post("/api/accounts", {{"code", code}, {"name", name}, {"account_type", type}});
    EXPECT_EQ(reply.status, 201) << reply.raw;
    return reply.body.value("id", int64_t{0});
  }
  // Posts an entry through the API; `lines` holds {account_id, debit, credit[, memo]}
  // objects. Returns the entry as answered.
  nlohmann::json postEntry(const std::string& date, const std::string& memo,
                           const nlohmann::json& lines) const {
    auto reply = post("/api/journal-entries", {{"date", date}, {"memo", memo}, {"lines", lines}});
    EXPECT_EQ(reply.status, 201) << reply.raw;
    return reply.body;
  }

 private:
  ScopedConfigHome config_;
  app::App app_{router::RouterOptions{}};
};

// A text field and a statement file part of a multipart form.
inline router::FormPart formField(std::string name, std::string value) {
  return {std::move(name), "", "", std::move(value)};
}
inline router::FormPart formFile(std::string content) {
  return {"file", "statement.csv", "text/csv", std::move(content)};
}

// A multipart form request to `target` with these parts (a part with a file name is a file).
inline router::Request makeFormRequest(std::string target, std::vector<router::FormPart> parts) {
  auto req = makeRequest("POST", std::move(target));
  req.headers.emplace_back("Content-Type", "multipart/form-data; boundary=tallyfox");
  req.form = std::move(parts);
  return req;
}

}  // namespace tallyfox::testutil
