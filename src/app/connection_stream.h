// One client connection as the server library's stream: a timeout on every read, a deadline for
// each request head, and a close that lets the client read the last answer.
#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tallyfox::app {

// Owned by the one worker thread serving the connection; closes the socket when destroyed.
class ConnectionStream final : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;
  struct Timeouts {
    std::chrono::milliseconds read;  // for each read and each write
    std::chrono::milliseconds head;  // from a request's first byte to the end of its head
  };

  ConnectionStream(int sock, Timeouts timeouts) : sock_(sock), timeouts_(timeouts) {}
  ~ConnectionStream() override;
  ConnectionStream(const ConnectionStream&) = delete;
  ConnectionStream& operator=(const ConnectionStream&) = delete;

  // Waits up to `idle` for the next request's first byte, asking `stopping` a few times a
  // second. True when one came: its head's deadline starts now.
  bool awaitRequest(std::chrono::milliseconds idle, const std::function<bool()>& stopping);
  // The head was read; the deadline no longer applies.
  void headDone() { headDeadline_.reset(); }
  // The answer being written is the connection's last: the client's body was left unread.
  void closeAfterAnswer() { closeAfterAnswer_ = true; }
  bool closing() const { return closeAfterAnswer_ || refused_; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

 private:
  // Refills the buffer; false on end of input, an error or a timeout (a timeout inside a
  // request head answers 408 first).
  bool fill();
  void refuseSlowHead();
  // Lets the client read what was sent before the close, discarding what it still sends.
  void drainBeforeClose();

  struct Address {
    std::string ip;
    int port = 0;
  };
  using AddressLookup = int (*)(int, sockaddr*, socklen_t*);
  void copyAddress(std::optional<Address>& cache, AddressLookup lookUp, std::string& ip,
                   int& port) const;

  const int sock_;
  const Timeouts timeouts_;
  mutable std::optional<Address> remote_;  // looked up on first use
  mutable std::optional<Address> local_;
  std::array<char, 4096> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  std::optional<Clock::time_point> headDeadline_;
  bool closeAfterAnswer_ = false;
  bool refused_ = false;  // a 408 went out; nothing more is read or written
};

}  // namespace tallyfox::app
