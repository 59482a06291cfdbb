#include "app/http_server.h"

#include <httplib.h>
#include <malloc.h>
#include <netinet/tcp.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

#include "app/connection_stream.h"
#include "app/options.h"
#include "router/body_limit.h"

namespace tallyfox::app {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A connection holds its worker while it lives; enough workers that a browser's six
// connections, scripts and a few slow clients never leave a request waiting for one.
constexpr size_t kWorkerThreads = 64;
constexpr size_t kKeepAliveRequests = 10000;
constexpr milliseconds kKeepAliveIdle = seconds(5);
constexpr ConnectionStream::Timeouts kTimeouts{seconds(5), seconds(10)};

// After a request that moved this much, the freed memory is handed back to the system: the
// allocator would otherwise keep the peak of the largest request for the life of the process.
constexpr size_t kTrimAfterBytes = 4 << 20;

// The connection the current worker thread serves.
thread_local ConnectionStream* tConnection = nullptr;
// Set by a request of kTrimAfterBytes or more, once its answer is out.
thread_local bool tLargeRequest = false;

size_t bytesCarried(const router::Request& req, const router::Response& res) {
  size_t bytes = req.body.size() + res.body.size();
  for (const auto& part : req.form) bytes += part.content.size();
  return bytes;
}

// The library compresses text answers with Brotli at its slowest setting when the client
// accepts it (2 s for the client's script); over loopback that only costs time, and the client's
// files come compressed from the build. It decides from the request after the handler, and its
// request object is not const.
void refuseCompression(const httplib::Request& req) {
  const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
}

// The router sees every header as sent, Accept-Encoding included, before the library's copy
// loses it.
router::Request fromLibrary(const httplib::Request& in) {
  router::Request out;
  out.method = in.method;
  out.path = in.path;
  out.target = in.target.empty() ? in.path : in.target;
  out.protocol = in.version;
  out.remoteAddr = in.remote_addr + ":" + std::to_string(in.remote_port);
  for (const auto& [name, value] : in.params) out.query.emplace_back(name, value);
  for (const auto& [name, value] : in.headers) out.headers.emplace_back(name, value);
  refuseCompression(in);
  return out;
}

// A request framed by neither a length nor chunks has no body; the library would wait for
// one until its read timeout and then answer an empty 400.
bool hasBody(const httplib::Request& in) {
  return in.has_header("Content-Length") || in.has_header("Transfer-Encoding");
}

// The body's declared length: 0 when none is declared or it is not a number, the largest
// value when it has more digits than 64 bits hold.
uint64_t declaredLength(const httplib::Request& in) {
  std::string text = in.get_header_value("Content-Length");
  uint64_t length = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (error == std::errc::result_out_of_range) return std::numeric_limits<uint64_t>::max();
  return error == std::errc() && end == text.data() + text.size() ? length : 0;
}

// Reads a body of at most `limit` bytes, refusing a longer one from its declared length or,
// for chunks, from the bytes counted so far: a multipart form into its parts, or marked
// unreadable so that the endpoint answers with its own message (left to itself the library
// answers an empty 400); any other body as it is. `complete` tells whether the whole body
// was taken from the connection.
router::BodyRead readBody(const httplib::Request& in, const httplib::ContentReader& reader,
                          router::Request& out, size_t limit, bool& complete) {
  if (!hasBody(in)) {
    complete = true;
    return router::BodyRead::kRead;
  }
  // Within the limit, the declared length is the room to take at once: appended piece by
  // piece, a statement would otherwise grow by doubling and briefly take three times its size.
  const uint64_t expected = declaredLength(in);
  if (expected > limit) return router::BodyRead::kTooLarge;
  size_t received = 0;
  bool tooLarge = false;
  auto within = [&](size_t size) {
    received += size;
    tooLarge = received > limit;
    return !tooLarge;
  };
  if (!in.is_multipart_form_data()) {
    out.body.reserve(expected);
    complete = reader([&](const char* data, size_t size) {
      if (!within(size)) return false;
      out.body.append(data, size);
      return true;
    });
    if (tooLarge) return router::BodyRead::kTooLarge;
    return complete ? router::BodyRead::kRead : router::BodyRead::kFailed;
  }
  complete = reader(
      [&out, expected](const httplib::MultipartFormData& part) {
        out.form.push_back({part.name, part.filename, part.content_type, ""});
        // A form carries one file in practice, so its part takes the room.
        if (!part.filename.empty()) out.form.back().content.reserve(expected);
        return true;
      },
      [&](const char* data, size_t size) {
        if (!within(size) || out.form.empty()) return false;
        out.form.back().content.append(data, size);
        return true;
      });
  if (tooLarge) return router::BodyRead::kTooLarge;
  if (!complete) {
    out.form.clear();
    out.formError = "malformed multipart body";
  }
  return router::BodyRead::kRead;
}

// Streams the answer; a stream that fails after it started is cut off without its last
// chunk, so the client sees a failed transfer rather than a short one that looks complete.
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
        if (!stream([&sink](const char* data, size_t size) { return sink.write(data, size); }))
          return false;
        sink.done();
        return true;
      });
}

// A body left unread would be taken for the next request: the connection ends after this
// answer. The library writes "Connection: close", and leaves out its keep-alive offer, only
// for a request that asked to close, so the request is marked as one.
void closeAfterAnswer(const httplib::Request& req) {
  if (tConnection) tConnection->closeAfterAnswer();
  auto& headers = const_cast<httplib::Request&>(req).headers;
  headers.erase("Connection");
  headers.emplace("Connection", "close");
}

}  // namespace

// The library's server with connections of its own (see ConnectionStream).
struct HttpServer::Listener : httplib::Server {
  // Set before the library is told to stop, so idle connections end within a moment.
  std::atomic<bool> stopping_{false};
  socket_t listening_ = INVALID_SOCKET;

 private:
  bool process_and_close_socket(socket_t sock) override {
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ConnectionStream connection(sock, kTimeouts);
    tConnection = &connection;
    auto stopping = [this] { return stopping_.load(); };
    for (size_t left = kKeepAliveRequests; left > 0; --left) {
      if (!connection.awaitRequest(kKeepAliveIdle, stopping)) break;
      bool clientCloses = false;
      bool served = process_request(connection, left == 1, clientCloses,
                                    [&connection](httplib::Request&) { connection.headDone(); });
      if (std::exchange(tLargeRequest, false)) malloc_trim(0);
      if (!served || clientCloses || connection.closing()) break;
    }
    tConnection = nullptr;
    return true;
  }
};

HttpServer::HttpServer(App& app) : listener_(std::make_unique<Listener>()) {
  auto& server = *listener_;
  server.set_tcp_nodelay(true);
  // The library's default adds SO_REUSEPORT, which would let a second program share the
  // port silently; reusing the address alone still allows a quick restart.
  server.set_socket_options([&server](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    server.listening_ = sock;
  });
  // Bodies the library reads itself (methods no route takes) stay near the largest limit; the
  // margin lets the router's own count refuse a chunked body first, with its own answer.
  server.set_payload_max_length(router::kLargestBodyLimit + router::kMiB);
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  auto serve = [&app](router::Request& request, const httplib::Request& req, httplib::Response& res,
                      bool bodyTaken) {
    router::Response response;
    app.serve(request, response);
    tLargeRequest = bytesCarried(request, response) >= kTrimAfterBytes;
    toLibrary(response, res);
    if (!bodyTaken) closeAfterAnswer(req);
  };
  auto handle = [serve](const httplib::Request& req, httplib::Response& res) {
    auto request = fromLibrary(req);
    serve(request, req, res, !hasBody(req));
  };
  // Bodies are read once the router has accepted the request, so a refused one is never read
  // and a malformed multipart form still reaches its endpoint.
  auto handleWithBody = [serve](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& reader) {
    auto request = fromLibrary(req);
    bool complete = !hasBody(req);
    request.bodyReader = [&](router::Request& out, size_t limit) {
      return readBody(req, reader, out, limit, complete);
    };
    serve(request, req, res, complete);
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
  if (!listener_->bind_to_port(host, static_cast<int>(number))) {
    std::string why = errno != 0 ? std::strerror(errno) : "cannot bind";
    return fail("listen tcp " + addr + ": bind: " + why);
  }
  // The library queues only five connections not yet accepted; a burst beyond that (a page
  // loading, several clients at once) would wait for the client's connect retry.
  ::listen(listener_->listening_, SOMAXCONN);
  listener_->listen_after_bind();
  return {};
}

void HttpServer::shutdown() {
  listener_->stopping_ = true;
  listener_->stop();
}

}  // namespace tallyfox::app
