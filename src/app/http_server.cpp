#include "app/http_server.h"

#include <cerrno>
#include <cstring>

#include <httplib.h>

#include "app/options.h"

namespace tallyfox::app {
namespace {

// A browser opens six connections; a few more keep the API responsive beside them.
constexpr size_t kWorkerThreads = 12;
constexpr size_t kKeepAliveRequests = 10000;

router::Request fromLibrary(const httplib::Request& in) {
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

struct HttpServer::Impl {
  httplib::Server server;
};

HttpServer::HttpServer(App& app) : impl_(std::make_unique<Impl>()) {
  auto& server = impl_->server;
  server.set_tcp_nodelay(true);
  // The library's default adds SO_REUSEPORT, which would let a second program share the
  // port silently; reusing the address alone still allows a quick restart.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.set_keep_alive_max_count(kKeepAliveRequests);
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  auto handle = [&app](const httplib::Request& req, httplib::Response& res) {
    // The library compresses text answers with Brotli at its slowest setting when the
    // client accepts it (2 s for the client's script); over loopback that only costs time.
    // It decides from the request after this handler, and its request object is not const.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    auto request = fromLibrary(req);
    router::Response response;
    app.serve(request, response);
    toLibrary(response, res);
  };
  const char* kAnyPath = ".*";
  server.Get(kAnyPath, handle);
  server.Post(kAnyPath, handle);
  server.Put(kAnyPath, handle);
  server.Patch(kAnyPath, handle);
  server.Delete(kAnyPath, handle);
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
  if (!impl_->server.bind_to_port(host, static_cast<int>(number))) {
    std::string why = errno != 0 ? std::strerror(errno) : "cannot bind";
    return fail("listen tcp " + addr + ": bind: " + why);
  }
  impl_->server.listen_after_bind();
  return {};
}

void HttpServer::shutdown() { impl_->server.stop(); }

}  // namespace tallyfox::app
