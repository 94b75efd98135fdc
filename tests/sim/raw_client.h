// A loopback TCP connection to the sandbox written byte for byte, for requests that an HTTP
// client library would never send: heads dripped or without end, bodies that lie, requests
// back to back on one connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::sim::testing {

class RawClient {
 public:
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return connected_; }

  // False once the server closed or reset the connection.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  // What arrives before the server closes the connection, or nullopt when `bound` passed first.
  std::optional<std::string> ReadUntilClosed(std::chrono::milliseconds bound) {
    std::string received;
    return ReadWhile([](const std::string&) { return true; }, bound, received)
               ? std::optional<std::string>()
               : std::optional<std::string>(received);
  }

  // Reads until `enough` holds for what arrived; what arrived, or nullopt on close or timeout.
  template <typename Enough>
  std::optional<std::string> ReadUntil(Enough enough, std::chrono::milliseconds bound) {
    std::string received;
    const auto more = [&](const std::string& text) { return !enough(text); };
    if (!ReadWhile(more, bound, received)) return std::nullopt;
    return enough(received) ? std::optional<std::string>(received) : std::nullopt;
  }

 private:
  // Reads while `more` holds; true when it stopped holding, false on close, reset or timeout.
  template <typename More>
  bool ReadWhile(More more, std::chrono::milliseconds bound, std::string& received) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (more(received)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return true;
      pollfd watched{fd_, POLLIN, 0};
      if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[16384];
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) return false;
      received.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  int fd_;
  bool connected_ = false;
};

}  // namespace corvane::sim::testing
