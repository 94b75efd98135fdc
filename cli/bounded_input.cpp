/*
 * Reads an input whole under a byte cap. The descriptor reader polls the input together with the
 * stop signals' descriptor, so a read that is waiting can be ended by a signal, and it refuses the
 * input once its bytes would pass the cap. The stream reader keeps the same cap but watches no
 * signals. The file reader opens the path without blocking, hands the descriptor to the descriptor
 * reader, and closes it through OpenFile. Every failure is thrown as BadInput, with the caller's
 * name for the input in the message.
 */
#include "cli/bounded_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/input_text.h"

namespace corvane::cli {

namespace {

// Always throws, so callers need no return after it; the cap is named through SizeText, e.g. "is
// larger than 16 MiB".
[[noreturn]] void TooLarge(const std::string& what, std::size_t limit) {
  throw BadInput(what + " is larger than " + SizeText(limit));
}

// Closes the descriptor it was given.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

// Uses the largest unit that divides the size exactly: 2097152 gives "2 MiB", 3072 gives "3 KiB",
// and 1536, a whole number of neither, gives "1536 bytes".
std::string SizeText(std::size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) {
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
  }
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string ReadBounded(int fd, std::size_t limit, StopSignals* signals, const std::string& what) {
  std::string bytes;
  char buffer[64 * 1024];
  while (true) {
    // With no signals the second entry's descriptor is -1, which poll ignores, so only the input
    // is watched.
    pollfd wanted[2] = {{fd, POLLIN, 0}, {signals ? signals->Fd() : -1, POLLIN, 0}};
    if (poll(wanted, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw BadInput("cannot read " + what + ": " + std::strerror(errno));
    }
    // A signal wins over input that is ready too: endless input must not outlast Ctrl-C.
    if (wanted[1].revents & POLLIN) {
      if (const int signal = signals->Take()) throw StoppedWhileReading{signal};
    }
    // Woken only for a signal that Take did not turn into a stop: poll again.
    if (!wanted[0].revents) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0) {
      // EAGAIN can come from the non-blocking descriptor that ReadBoundedFile opens; the loop then
      // waits in poll again.
      if (errno == EINTR || errno == EAGAIN) continue;
      throw BadInput("cannot read " + what + ": " + std::strerror(errno));
    }
    // Checked before appending, so an input of exactly `limit` bytes is accepted and one more byte
    // is refused.
    if (bytes.size() + static_cast<std::size_t>(got) > limit) TooLarge(what, limit);
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string ReadBounded(std::istream& in, std::size_t limit, const std::string& what) {
  std::string bytes;
  char buffer[64 * 1024];
  // A short last chunk fails the read but leaves its bytes in gcount, so it is still taken; the
  // loop ends on the first read that yields nothing.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    if (bytes.size() + static_cast<std::size_t>(in.gcount()) > limit) TooLarge(what, limit);
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end sets eofbit and failbit but not badbit, so only a real read failure is
  // reported here.
  if (in.bad()) throw BadInput("cannot read " + what);
  return bytes;
}

std::string ReadBoundedFile(const std::filesystem::path& path, std::size_t limit,
                            StopSignals* signals, const std::string& what) {
  // Without O_NONBLOCK, opening a named pipe would wait for its writer with no signal heard.
  const OpenFile file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.fd() < 0) throw BadInput("cannot read " + what + ": " + std::strerror(errno));
  return ReadBounded(file.fd(), limit, signals, what);
}

}  // namespace corvane::cli
