// The program's own small HTTP request and response records; the server library stays out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tallyfox::router {

// One part of a multipart form.
struct FormPart {
  std::string name;
  std::string filename;
  std::string contentType;
  std::string content;
};

// How reading a request's body ended.
enum class BodyRead { kRead, kTooLarge, kFailed };

struct Request {
  std::string method;
  std::string path;    // decoded path, without the query
  std::string target;  // the request URI as sent
  std::string protocol = "HTTP/1.1";
  std::string remoteAddr;
  std::vector<std::pair<std::string, std::string>> query;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::vector<FormPart> form;  // the parts of a multipart body
  std::string formError;       // why a multipart body could not be read; empty otherwise
  std::unordered_map<std::string, std::string> params;  // path parameters such as {id}
  // Reads the body into `body` or `form`, refusing it unread once it is known to pass `limit`
  // bytes. Set by the server so that a body is read only for a request that will be served;
  // unset when `body` and `form` already hold it.
  std::function<BodyRead(Request&, size_t limit)> bodyReader;

  // Runs `bodyReader` once; without one, checks the body in place against `limit`.
  BodyRead readBody(size_t limit);

  // First value of a header, ignoring letter case; empty when absent.
  std::string header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
  // First value of a query parameter; empty when absent.
  std::string queryValue(std::string_view name) const;
  bool hasQuery(std::string_view name) const;
  // The path parameter `name`; empty when the route has none.
  std::string param(const std::string& name) const;
};

// Writes `size` bytes to the client; false when the client has gone.
using ByteSink = std::function<bool(const char* data, size_t size)>;

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Set for answers streamed after the headers (downloads); `body` is then unused. False when
  // the answer could not be completed: the transfer is then cut off, not ended.
  std::function<bool(const ByteSink&)> stream;
  int64_t bytesWritten = 0;  // counted by the server, for the request log

  // Replaces every earlier value of the header.
  void setHeader(std::string_view name, std::string value);
  std::string header(std::string_view name) const;
};

using Handler = std::function<void(const Request&, Response&)>;

}  // namespace tallyfox::router
