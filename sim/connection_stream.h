// One connection of the guarded server as the HTTP library reads and writes it: buffered
// reads under the request's deadline, with the head's bytes and lines counted as they pass
// and the body kept to what the head announced.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "sim/guarded_server.h"

namespace corvane::sim {

// Used by the one thread that serves the connection.
class ConnectionStream : public httplib::Stream {
 public:
  // `stopping` says when the server is being stopped: every wait then ends.
  ConnectionStream(socket_t sock, const ConnectionLimits& limits, std::function<bool()> stopping);

  // Waits for the first byte of the next request (at once when one is buffered already) and
  // starts its deadline. False when the connection is to be closed instead.
  bool AwaitRequest();
  // True after a request whose head broke a limit or whose body was refused unread.
  bool MustClose() const { return mustClose_; }
  // Reads and drops what the client still sends, for a short while, so that it reads the
  // answer that refused its request before the connection is closed.
  void DrainBeforeClose();

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

 private:
  enum class Phase { kHead, kBody, kRefused };
  using Clock = std::chrono::steady_clock;

  // Waits until the socket is readable (or writable) or `deadline` passes.
  bool WaitFor(short events, Clock::time_point deadline) const;
  // Reads more bytes into the buffer before the deadline; false on end, error or timeout.
  bool Fill(Clock::time_point deadline);
  // Counts a head byte handed to the library; false when a limit is broken.
  bool ScanHead(char c);
  // Notes the body a finished header line announces.
  void NoteHeaderLine();
  void EndOfHead();

  const socket_t sock_;
  const ConnectionLimits& limits_;
  const std::function<bool()> stopping_;
  std::string buffer_;
  std::size_t offset_ = 0;  // of the first unread byte in buffer_
  Clock::time_point deadline_{};
  Phase phase_ = Phase::kHead;
  std::size_t headBytes_ = 0;
  std::size_t headLines_ = 0;
  std::string line_;  // the head line being read, kept only up to a short length
  bool lineTooLong_ = false;
  std::size_t bodyLeft_ = 0;
  long long contentLength_ = -1;
  bool chunked_ = false;
  bool mustClose_ = false;
};

}  // namespace corvane::sim
