#include "app/http_server.h"

#include <httplib.h>

#include <cerrno>
#include <cstring>

#include "app/options.h"

namespace tallyfox::app {
namespace {

// A browser opens six connections; a few more keep the API responsive beside them.
constexpr size_t kWorkerThreads = 12;
constexpr size_t kKeepAliveRequests = 10000;

// The library compresses text answers with Brotli at its slowest setting when the client
// accepts it (2 s for the client's script); over loopback that only costs time. It decides
// from the request after the handler, and its request object is not const.
void refuseCompression(const httplib::Request& req) {
  const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
}

router::Request fromLibrary(const httplib::Request& in) {
  refuseCompression(in);
  router::Request out;
  out.method = in.method;
  out.path = in.path;
  out.target = in.target.empty() ? in.path : in.target;
  out.protocol = in.version;
  out.remoteAddr = in.remote_addr + ":" + std::to_string(in.remote_port);
  out.body = in.body;
  for (const auto& [name, value] : in.params) out.query.emplace_back(name, value);
  for (const auto& [name, value] : in.headers) out.headers.emplace_back(name, value);
  for (const auto& [name, part] : in.files)
    out.form.push_back({part.name, part.filename, part.content_type, part.content});
  return out;
}

// Reads a request's body: a multipart form into its parts, or marks it unreadable so that the
// endpoint answers with its own message (left to itself the library answers an empty 400);
// any other body as it is. False when a plain body could not be read; the library has then
// chosen the status.
bool readBody(const httplib::Request& in, const httplib::ContentReader& reader,
              router::Request& out) {
  // A request framed by neither a length nor chunks has no body; the library would wait for
  // one until its read timeout and then answer an empty 400.
  if (!in.has_header("Content-Length") && !in.has_header("Transfer-Encoding")) return true;
  if (!in.is_multipart_form_data())
    return reader([&out](const char* data, size_t size) {
      out.body.append(data, size);
      return true;
    });
  bool read = reader(
      [&out](const httplib::MultipartFormData& part) {
        out.form.push_back({part.name, part.filename, part.content_type, ""});
        return true;
      },
      [&out](const char* data, size_t size) {
        if (out.form.empty()) return false;
        out.form.back().content.append(data, size);
        return true;
      });
  if (!read) {
    out.form.clear();
    out.formError = "malformed multipart body";
  }
  return true;
}

void toLibrary(router::Response& in, httplib::Response& out) {
  out.status = in.status;
  std::string contentType;
  for (const auto& [name, value] : in.headers) {
    if (strcasecmp(name.c_str(), "Content-Type") == 0) {
      contentType = value;
      // The chunked provider below sets the type itself; a second copy would be sent.
      if (in.stream) continue;
    }
    out.set_header(name, value);
  }
  if (!in.stream) {
    out.body = std::move(in.body);
    return;
  }
  out.set_chunked_content_provider(
      contentType, [stream = std::move(in.stream)](size_t, httplib::DataSink& sink) {
        stream([&sink](const char* data, size_t size) { return sink.write(data, size); });
        sink.done();
        return true;
      });
}

}  // namespace

struct HttpServer::Listener {
  httplib::Server server;
};

HttpServer::HttpServer(App& app) : listener_(std::make_unique<Listener>()) {
  auto& server = listener_->server;
  server.set_tcp_nodelay(true);
  // The library's default adds SO_REUSEPORT, which would let a second program share the
  // port silently; reusing the address alone still allows a quick restart.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.set_keep_alive_max_count(kKeepAliveRequests);
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  auto serve = [&app](router::Request& request, httplib::Response& res) {
    router::Response response;
    app.serve(request, response);
    toLibrary(response, res);
  };
  auto handle = [serve](const httplib::Request& req, httplib::Response& res) {
    auto request = fromLibrary(req);
    serve(request, res);
  };
  // Bodies are read here, so a malformed multipart form still reaches its endpoint.
  auto handleWithBody = [serve](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& reader) {
    auto request = fromLibrary(req);
    if (!readBody(req, reader, request)) {
      if (res.status == -1) res.status = 400;
      return;
    }
    serve(request, res);
  };
  const char* kAnyPath = ".*";
  server.Get(kAnyPath, handle);
  server.Post(kAnyPath, handleWithBody);
  server.Put(kAnyPath, handleWithBody);
  server.Patch(kAnyPath, handleWithBody);
  server.Delete(kAnyPath, handleWithBody);
  server.Options(kAnyPath, handle);
}

HttpServer::~HttpServer() = default;

Status HttpServer::listenAndServe(const std::string& addr) {
  std::string host, port;
  if (!splitHostPort(addr, host, port))
    return fail("listen tcp: address " + addr + ": missing port in address");
  char* end = nullptr;
  long number = std::strtol(port.c_str(), &end, 10);
  if (port.empty() || *end != '\0' || number < 0 || number > 65535)
    return fail("listen tcp: address " + addr + ": invalid port");
  if (host.empty()) host = "0.0.0.0";
  errno = 0;
  if (!listener_->server.bind_to_port(host, static_cast<int>(number))) {
    std::string why = errno != 0 ? std::strerror(errno) : "cannot bind";
    return fail("listen tcp " + addr + ": bind: " + why);
  }
  listener_->server.listen_after_bind();
  return {};
}

void HttpServer::shutdown() { listener_->server.stop(); }

}  // namespace tallyfox::app
