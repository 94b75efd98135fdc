#include "sim/connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace corvane::sim {

namespace {

constexpr std::size_t kReadPiece = 16 * 1024;
// Waits are cut into slices so that a stop of the server is seen soon.
constexpr std::chrono::milliseconds kSlice{50};
// The head lines worth reading whole are short ("Content-Length: 123").
constexpr std::size_t kKeptLine = 128;
// After refusing a request, what is still read from the client before closing.
constexpr std::chrono::milliseconds kDrainTime{1000};
constexpr std::size_t kDrainBytes = 1024 * 1024;

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

}  // namespace

ConnectionStream::ConnectionStream(socket_t sock, const ConnectionLimits& limits,
                                   std::function<bool()> stopping)
    : sock_(sock), limits_(limits), stopping_(std::move(stopping)) {}

bool ConnectionStream::WaitFor(short events, Clock::time_point deadline) const {
  for (;;) {
    if (stopping_()) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{sock_, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(std::min(left, kSlice).count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool ConnectionStream::Fill(Clock::time_point deadline) {
  buffer_.clear();
  offset_ = 0;
  if (!WaitFor(POLLIN, deadline)) return false;
  buffer_.resize(kReadPiece);
  const ssize_t got = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
  buffer_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return got > 0;
}

bool ConnectionStream::AwaitRequest() {
  if (mustClose_) return false;
  phase_ = Phase::kHead;
  headBytes_ = 0;
  headLines_ = 0;
  line_.clear();
  lineTooLong_ = false;
  bodyLeft_ = 0;
  contentLength_ = -1;
  chunked_ = false;
  // A pipelined request is buffered already: it is read at once, without waiting.
  if (offset_ == buffer_.size() &&
      !Fill(Clock::now() + std::chrono::seconds(limits_.idleSeconds))) {
    return false;
  }
  deadline_ = Clock::now() + std::chrono::seconds(limits_.requestSeconds);
  return true;
}

void ConnectionStream::EndOfHead() {
  if (chunked_ || contentLength_ > static_cast<long long>(limits_.bodyBytes)) {
    // The body is never read: the answer refuses it and the connection ends.
    phase_ = Phase::kRefused;
    mustClose_ = true;
    return;
  }
  phase_ = Phase::kBody;
  bodyLeft_ = contentLength_ > 0 ? static_cast<std::size_t>(contentLength_) : 0;
}

void ConnectionStream::NoteHeaderLine() {
  const std::size_t colon = line_.find(':');
  if (colon == std::string::npos) return;
  const std::string name = Lowered(line_.substr(0, colon));
  if (name == "transfer-encoding") chunked_ = true;
  if (name != "content-length") return;
  std::string value = line_.substr(colon + 1);
  value.erase(0, value.find_first_not_of(" \t"));
  value.erase(value.find_last_not_of(" \t\r") + 1);
  const bool digits =
      !lineTooLong_ && !value.empty() && value.size() <= 18 &&
      std::all_of(value.begin(), value.end(), [](unsigned char d) { return std::isdigit(d); });
  const long long length = digits ? std::stoll(value) : -1;
  // A length that is not a number, or a second one that differs, cannot be trusted.
  const bool trusted = length >= 0 && (contentLength_ < 0 || contentLength_ == length);
  contentLength_ = trusted ? length : static_cast<long long>(limits_.bodyBytes) + 1;
}

bool ConnectionStream::ScanHead(char c) {
  if (++headBytes_ > limits_.headBytes) return false;
  if (c != '\n') {
    if (line_.size() < kKeptLine) {
      line_ += c;
    } else {
      lineTooLong_ = true;
    }
    return true;
  }
  if (++headLines_ > limits_.headLines) return false;
  // The library ends the head at the first line that is CR LF alone, after the request line.
  if (headLines_ > 1 && line_ == "\r") {
    EndOfHead();
  } else if (headLines_ > 1) {
    NoteHeaderLine();
  }
  line_.clear();
  lineTooLong_ = false;
  return true;
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (phase_ == Phase::kRefused) return -1;
  if (phase_ == Phase::kBody) {
    if (bodyLeft_ == 0) return 0;  // the body ends where the head said: nothing is read beyond
    size = std::min(size, bodyLeft_);
  }
  if (offset_ == buffer_.size() && !Fill(deadline_)) {
    mustClose_ = true;
    return -1;
  }
  std::size_t count = std::min(size, buffer_.size() - offset_);
  if (phase_ == Phase::kHead) {
    // Hand out no byte past the head's end, so that the body is counted as body.
    std::size_t handed = 0;
    while (handed < count && phase_ == Phase::kHead) {
      if (!ScanHead(buffer_[offset_ + handed])) {
        mustClose_ = true;
        return -1;
      }
      ++handed;
    }
    count = handed;
  } else {
    bodyLeft_ -= count;
  }
  std::copy_n(buffer_.data() + offset_, count, ptr);
  offset_ += count;
  return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  if (!WaitFor(POLLOUT, Clock::now() + std::chrono::seconds(limits_.writeSeconds))) return -1;
  return ::send(sock_, ptr, size, MSG_NOSIGNAL);
}

bool ConnectionStream::is_readable() const {
  return offset_ < buffer_.size() || WaitFor(POLLIN, deadline_);
}

bool ConnectionStream::is_writable() const {
  return WaitFor(POLLOUT, Clock::now() + std::chrono::seconds(limits_.writeSeconds));
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    AddressOf(address, ip, port);
  }
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    AddressOf(address, ip, port);
  }
}

void ConnectionStream::DrainBeforeClose() {
  ::shutdown(sock_, SHUT_WR);
  const auto until = Clock::now() + kDrainTime;
  std::size_t drained = 0;
  char scratch[kReadPiece];
  while (drained < kDrainBytes && WaitFor(POLLIN, until)) {
    const ssize_t got = ::recv(sock_, scratch, sizeof scratch, 0);
    if (got <= 0) return;
    drained += static_cast<std::size_t>(got);
  }
}

}  // namespace corvane::sim
