// The sandbox's HTTP server with limits on what one connection may cost: a request must
// arrive whole within a time limit from its first byte (a client that drips its head is cut
// off), its head has a size and a line count limit, its body a size limit (refused before it
// is read), and a kept-alive connection waits only so long for its next request. Requests
// sent back to back on one connection (pipelined) are each answered in turn.
#pragma once

#include <httplib.h>

#include <cstddef>

namespace corvane::sim {

struct ConnectionLimits {
  int requestSeconds = 10;            // from a request's first byte to its last
  int idleSeconds = 5;                // a kept-alive connection's wait for its next request
  int writeSeconds = 10;              // a client that reads nothing for this long is dropped
  std::size_t headBytes = 96 * 1024;  // request line and header lines
  std::size_t headLines = 128;        // request line and header lines
  std::size_t bodyBytes = 64 * 1024;  // Content-Length of a request body
  std::size_t requestsPerConnection = 100000;
};

// How a request's head asks for its body.
enum class BodyVerdict { kNone, kWithinLimit, kTooLarge, kChunked };
BodyVerdict JudgeBody(const httplib::Request& request, std::size_t bodyBytes);

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ConnectionLimits limits = {});

  const ConnectionLimits& Limits() const { return limits_; }

 private:
  // Replaces the library's connection loop (which lets a dripped head hold its thread and
  // waits out its keep-alive time when a pipelined request is already buffered).
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
};

}  // namespace corvane::sim
