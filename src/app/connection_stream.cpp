/*
 * Adapts one client socket to the server library's stream. Reads go through a 4096-byte buffer
 * refilled by fill, whose per-read timeout is shortened to whatever remains of the head deadline
 * that awaitRequest sets and headDone clears. A head that misses its deadline is answered with a
 * fixed 408, after which refused_ makes every read and write fail. Writes are non-blocking sends
 * that wait only while the socket is full. On destruction, a closing connection first shuts its
 * sending side and drains input for up to two seconds, then the socket is shut down and closed.
 */
#include "app/connection_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tallyfox::app {
namespace {

using std::chrono::milliseconds;

// awaitRequest waits in slices of this length, so a stop request is noticed within about 100 ms
// even during a long idle wait.
constexpr milliseconds kStopCheckInterval{100};
// How long a closing connection keeps reading what the client still sends, so the client
// sees the answer instead of a reset.
constexpr milliseconds kDrainTime{2000};

// Content-Length 39 counts the JSON body including its final newline: 10 for {"error":", 26 for
// the message, 2 for "} and 1 for the newline; changing the body means changing this count.
constexpr std::string_view kSlowHeadAnswer =
    "HTTP/1.1 408 Request Timeout\r\n"
    "Content-Type: application/json\r\n"
    "Content-Length: 39\r\n"
    "Connection: close\r\n"
    "X-Frame-Options: DENY\r\n"
    "Content-Security-Policy: frame-ancestors 'none'\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "\r\n"
    "{\"error\":\"request head took too long\"}\n";

// A negative timeout is clamped to 0, since poll treats -1 as waiting forever; an interrupted poll
// restarts with the full timeout, and a timeout or error gives false.
bool ready(int sock, short events, milliseconds timeout) {
  pollfd fd{sock, events, 0};
  for (;;) {
    int n = ::poll(&fd, 1, static_cast<int>(std::max<int64_t>(timeout.count(), 0)));
    if (n >= 0) return n > 0;
    if (errno != EINTR) return false;
  }
}

// On failure ip and port keep their earlier values; the numeric flags keep getnameinfo from doing
// name lookups.
void describe(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, service,
                  sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host;
  port = std::atoi(service);
}

}  // namespace

ConnectionStream::~ConnectionStream() {
  if (closing()) drainBeforeClose();
  ::shutdown(sock_, SHUT_RDWR);
  ::close(sock_);
}

bool ConnectionStream::awaitRequest(milliseconds idle, const std::function<bool()>& stopping) {
  // Bytes already buffered from a pipelined request count as its start, so no wait is needed, but
  // the head deadline still starts below.
  if (begin_ == end_) {
    auto until = Clock::now() + idle;
    for (;;) {
      if (stopping()) return false;
      auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
      if (left.count() <= 0) return false;
      if (ready(sock_, POLLIN, std::min(left, kStopCheckInterval))) break;
    }
  }
  headDeadline_ = Clock::now() + timeouts_.head;
  return true;
}

bool ConnectionStream::fill() {
  auto timeout = timeouts_.read;
  if (headDeadline_) {
    auto left = std::chrono::duration_cast<milliseconds>(*headDeadline_ - Clock::now());
    timeout = std::min(timeout, left);
  }
  // Bytes already waiting are taken at once; the wait is only for a client yet to send.
  ssize_t n = ::recv(sock_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    if (!ready(sock_, POLLIN, timeout)) {
      // Only a timeout inside a request head answers 408; a timeout outside one is plain end of
      // input.
      if (headDeadline_) refuseSlowHead();
      return false;
    }
    do {
      n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
    } while (n < 0 && errno == EINTR);
  }
  // Zero means the client closed its side.
  if (n <= 0) return false;
  begin_ = 0;
  end_ = static_cast<size_t>(n);
  return true;
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (refused_) return -1;
  // After a 408 this returns -1, so the library sees an error rather than a clean end of input.
  if (begin_ == end_ && !fill()) return refused_ ? -1 : 0;
  size_t n = std::min(size, end_ - begin_);
  std::memcpy(ptr, buffer_.data() + begin_, n);
  begin_ += n;
  return static_cast<ssize_t>(n);
}

// Sends at once while the socket takes bytes; waits, up to the timeout, only when it is full.
ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  if (refused_) return -1;
  for (;;) {
    ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    // After each wait for room the send is tried again, so a slow client can hold a write for
    // several read timeouts in a row.
    if (!ready(sock_, POLLOUT, timeouts_.read)) return -1;
  }
}

bool ConnectionStream::is_readable() const {
  // Buffered bytes make the stream readable without a poll.
  return !refused_ && (begin_ < end_ || ready(sock_, POLLIN, timeouts_.read));
}

// write() waits for room itself, so asking costs no system call.
bool ConnectionStream::is_writable() const { return !refused_; }

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  copyAddress(remote_, getpeername, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  copyAddress(local_, getsockname, ip, port);
}

// A connection's addresses do not change: each is looked up on first use only.
void ConnectionStream::copyAddress(std::optional<Address>& cache, AddressLookup lookUp,
                                   std::string& ip, int& port) const {
  if (!cache) {
    cache.emplace();
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (lookUp(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      describe(addr, len, cache->ip, cache->port);
  }
  ip = cache->ip;
  port = cache->port;
}

void ConnectionStream::refuseSlowHead() {
  (void)::send(sock_, kSlowHeadAnswer.data(), kSlowHeadAnswer.size(), MSG_NOSIGNAL);
  refused_ = true;
  headDeadline_.reset();
}

void ConnectionStream::drainBeforeClose() {
  ::shutdown(sock_, SHUT_WR);
  auto until = Clock::now() + kDrainTime;
  for (;;) {
    auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (left.count() <= 0 || !ready(sock_, POLLIN, left)) return;
    if (::recv(sock_, buffer_.data(), buffer_.size(), 0) <= 0) return;
  }
}

}  // namespace tallyfox::app
