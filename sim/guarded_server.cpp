/*
 * Serves HTTP with limits on what one connection may cost. The constructor maps ConnectionLimits
 * onto the library's settings and adds a pre-routing handler that refuses chunked or oversized
 * bodies before they are read. process_and_close_socket replaces the library's connection loop: it
 * reads through a ConnectionStream and answers requests in turn until a limit, a refusal or the
 * library ends the connection. It then drains the connection if the stream asks for it, and closes
 * the socket.
 */
#include "sim/guarded_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "sim/connection_stream.h"

namespace corvane::sim {

// Any Transfer-Encoding counts as chunked, even beside a Content-Length. Every Content-Length must
// be 1 to 18 digits, so stoull cannot overflow, and must be spelled like the first one, so "10"
// followed by "010" is judged too large.
BodyVerdict JudgeBody(const httplib::Request& request, std::size_t bodyBytes) {
  if (request.has_header("Transfer-Encoding")) return BodyVerdict::kChunked;
  if (!request.has_header("Content-Length")) return BodyVerdict::kNone;
  const std::size_t count = request.get_header_value_count("Content-Length");
  std::string first;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string value = request.get_header_value("Content-Length", i);
    const bool digits =
        !value.empty() && value.size() <= 18 &&
        std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
    if (!digits || (i > 0 && value != first)) return BodyVerdict::kTooLarge;
    if (i == 0) first = value;
  }
  // With the default limit of 65536, a Content-Length of 70000 gives kTooLarge.
  return std::stoull(first) > bodyBytes ? BodyVerdict::kTooLarge : BodyVerdict::kWithinLimit;
}

GuardedServer::GuardedServer(ConnectionLimits limits) : limits_(limits) {
  set_payload_max_length(limits_.bodyBytes);
  set_keep_alive_timeout(limits_.idleSeconds);
  set_keep_alive_max_count(limits_.requestsPerConnection);
  set_read_timeout(limits_.requestSeconds);
  set_write_timeout(limits_.writeSeconds);
  // Runs before the library reads a body: a refused body is answered without being read.
  set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    const BodyVerdict verdict = JudgeBody(request, limits_.bodyBytes);
    if (verdict != BodyVerdict::kTooLarge && verdict != BodyVerdict::kChunked) {
      return HandlerResponse::Unhandled;
    }
    // A chunked body gets 411 and any other refused body gets 413; both ask for the connection to
    // close.
    response.status = verdict == BodyVerdict::kChunked ? 411 : 413;
    response.set_header("Connection", "close");
    response.set_content(
        verdict == BodyVerdict::kChunked
            ? "request bodies need a Content-Length\n"
            : "request body over " + std::to_string(limits_.bodyBytes) + " bytes\n",
        "text/plain");
    return HandlerResponse::Handled;
  });
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  bool served = true;
  {
    // Waits inside the stream end once the server's listening socket has become invalid.
    ConnectionStream stream(sock, limits_, [this] { return svr_sock_ == INVALID_SOCKET; });
    for (std::size_t count = 1; count <= limits_.requestsPerConnection; ++count) {
      if (!stream.AwaitRequest()) break;
      bool closed = false;
      // The second argument is true only for the last request this loop allows on the connection.
      served = process_request(stream, count == limits_.requestsPerConnection, closed, {});
      if (!served || closed || stream.MustClose()) break;
    }
    // Draining happens only when the stream has marked the connection for closing.
    if (stream.MustClose()) stream.DrainBeforeClose();
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace corvane::sim
