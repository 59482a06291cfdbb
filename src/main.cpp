// Process entry: options, the first book, the server, the browser, signals and shutdown.
#include <fmt/format.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/app.h"
#include "app/http_server.h"
#include "app/options.h"
#include "router/static_files.h"
#include "util/log.h"
#include "version/version.h"

extern char** environ;

namespace {

using namespace tallyfox;

// Opens the URL in the user's browser without waiting for it; a failure is ignored.
void launchBrowser(const std::string& url) {
#ifdef __APPLE__
  const char* opener = "open";
#else
  const char* opener = "xdg-open";
#endif
  std::thread([opener, url] {
    char* argv[] = {const_cast<char*>(opener), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
  }).detach();
}

// Blocks SIGINT and SIGTERM in every thread started after this, so that only the waiting
// main thread takes them, and a second signal during shutdown has no effect.
sigset_t blockShutdownSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (auto* exit = std::get_if<app::Exit>(&parsed)) {
    std::fputs(exit->message.c_str(), stderr);
    return exit->status;
  }
  const auto& options = std::get<app::Options>(parsed);
  sigset_t signals = blockShutdownSignals();

  std::string listenHost, port;
  app::splitHostPort(options.addr, listenHost, port);
  const auto& web = router::embeddedWebFiles();
  app::App application(router::RouterOptions{web.empty() ? nullptr : &web, listenHost});
  if (auto opened = application.Open(app::chooseBookPath(options)); !opened)
    util::fatal("Failed to open database: " + opened.error().message);

  app::HttpServer server(application);
  std::fputs(fmt::format("Tallyfox {} listening on {}\n", version::kVersion, options.addr).c_str(),
             stdout);
  std::fflush(stdout);
  if (!options.dev) launchBrowser(app::browserURL(options.addr));

  std::thread serving([&] {
    if (auto served = server.listenAndServe(options.addr); !served)
      util::fatal("Server error: " + served.error().message);
  });

  int received = 0;
  sigwait(&signals, &received);
  util::log("Shutting down...");
  server.shutdown();
  serving.join();
  application.Close();
  return 0;
}
