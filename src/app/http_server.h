// The HTTP listener: hands every request to the App. The only file that sees the server library.
#pragma once

#include <memory>
#include <string>

#include "app/app.h"
#include "util/result.h"

namespace tallyfox::app {

class HttpServer {
 public:
  // `app` must outlive the server.
  explicit HttpServer(App& app);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds `addr` ("host:port"; an empty host means every interface) and serves until
  // `shutdown`. Returns an error when the address cannot be used.
  Status listenAndServe(const std::string& addr);

  // Stops accepting, closes idle connections and returns once running requests finished.
  void shutdown();

 private:
  struct Listener;  // the library's server, kept out of this header
  std::unique_ptr<Listener> listener_;
};

}  // namespace tallyfox::app
