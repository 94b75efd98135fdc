// A loopback server whose answers are written byte for byte by the test: header lines a
// library would refuse to send (a bare CR, a lower-case name), answers dripped a piece at a
// time. Connections are served one after another, one request each; every request head is
// kept. Names under .localhost reach it too, so one server plays several hosts, told apart by
// the Host line of the request.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback.h"

namespace corvane::testing {

// The answer to one request: pieces sent in order, `pause` between them.
struct RawAnswer {
  std::vector<std::string> pieces;
  std::chrono::milliseconds pause{0};
};

// An answer of status `status` with `headerLines` (each ended by CR LF here) and `body`.
inline RawAnswer RawHttpAnswer(int status, const std::vector<std::string>& headerLines,
                               const std::string& body = "ok") {
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
  for (const std::string& line : headerLines) answer += line + "\r\n";
  answer += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  return {{answer + body}, {}};
}

class RawAnswerServer {
 public:
  using Answerer = std::function<RawAnswer(const std::string& head)>;

  explicit RawAnswerServer(Answerer answerer)
      : answerer_(std::move(answerer)), port_(BindLoopback(listener_)) {
    if (::listen(listener_.get(), 16) != 0) throw std::runtime_error("listen() failed");
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawAnswerServer() {
    ::shutdown(listener_.get(), SHUT_RDWR);  // wakes the blocked accept()
    thread_.join();
  }
  RawAnswerServer(const RawAnswerServer&) = delete;
  RawAnswerServer& operator=(const RawAnswerServer&) = delete;

  int port() const { return port_; }
  // "http://host:port" + target, for a host name that resolves to loopback.
  std::string Url(const std::string& host, const std::string& target) const {
    return "http://" + host + ":" + std::to_string(port_) + target;
  }
  std::string HostLine(const std::string& host) const {
    return "Host: " + host + ":" + std::to_string(port_);
  }

  std::vector<std::string> Heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  void Serve() {
    for (;;) {
      Socket connection(::accept(listener_.get(), nullptr, nullptr));
      if (connection.get() < 0) return;
      const std::string head = ReceiveRequestHead(connection.get());
      {
        std::lock_guard lock(mutex_);
        heads_.push_back(head);
      }
      const RawAnswer answer = answerer_(head);
      for (std::size_t i = 0; i < answer.pieces.size(); ++i) {
        // The pause paces what the server sends; the test waits on the client's result.
        if (i > 0) std::this_thread::sleep_for(answer.pause);
        const std::string& piece = answer.pieces[i];
        if (::send(connection.get(), piece.data(), piece.size(), MSG_NOSIGNAL) < 0) break;
      }
    }
  }

  Answerer answerer_;
  Socket listener_;
  int port_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
};

// True when request head `head` holds the header line `line` exactly.
inline bool HeadHasLine(const std::string& head, const std::string& line) {
  return head.find("\r\n" + line + "\r\n") != std::string::npos;
}

// The value of the first header line named `name` (exact case) in `head`; empty when none.
inline std::string HeadValue(const std::string& head, const std::string& name) {
  const std::size_t at = head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  const std::size_t start = at + name.size() + 4;
  return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace corvane::testing
