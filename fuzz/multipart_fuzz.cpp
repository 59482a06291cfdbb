// Fuzz target: the multipart form reader behind the statement uploads, from the request head
// through the library's form parser into the parts, the way the server reads a form. The first
// line of the input is the Content-Type value; the rest is the body.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "router/http.h"

namespace {

using tallyfox::router::FormPart;

// Reads a form's parts as the server does: each part opened by its header, its content appended.
class FormServer : public httplib::Server {
 public:
  FormServer() {
    Post(".*", [this](const httplib::Request& req, httplib::Response&,
                      const httplib::ContentReader& reader) {
      if (!req.is_multipart_form_data()) return;
      bool complete = reader(
          [this](const httplib::MultipartFormData& part) {
            parts_.push_back({part.name, part.filename, part.content_type, ""});
            return true;
          },
          [this](const char* data, size_t size) {
            if (parts_.empty()) return false;
            parts_.back().content.append(data, size);
            return true;
          });
      if (!complete) parts_.clear();
    });
  }

  void serve(const std::string& request) {
    parts_.clear();
    httplib::detail::BufferStream stream;
    stream.write(request.data(), request.size());
    bool closed = false;
    process_request(stream, /*close_connection=*/true, closed, [](httplib::Request&) {});
  }

 private:
  std::vector<FormPart> parts_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FormServer server;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t lineEnd = input.find('\n');
  if (lineEnd == std::string_view::npos) return 0;
  std::string_view contentType = input.substr(0, lineEnd);
  std::string_view body = input.substr(lineEnd + 1);
  std::string request = "POST /api/imports/preview HTTP/1.1\r\nHost: localhost\r\nContent-Type: ";
  request.append(contentType);
  request.append("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
  request.append(body);
  server.serve(request);
  return 0;
}
