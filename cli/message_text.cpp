/*
 * Builds the short texts of the collector's one-line stderr messages: printable bytes, quoted
 * paths, counted nouns, signal names, and the last message line, which is returned together with
 * an exit code.
 */
#include "cli/message_text.h"

#include <signal.h>

#include <string_view>

#include "text/charset.h"

namespace corvane::cli {

std::string Printable(const std::string& bytes) {
  const std::string_view hex = "0123456789ABCDEF";
  std::string shown;
  for (unsigned char c : bytes) {
    // Bytes from 0x80 up are kept only when the whole text is valid UTF-8; otherwise each of them
    // is escaped like a control byte, so 0x1B becomes \x1B.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && !text::IsValidUtf8(bytes))) {
      shown.append("\\x").append(1, hex[c >> 4]).append(1, hex[c & 15]);
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

std::string Quoted(const std::filesystem::path& path) {
  std::string quoted(1, '"');
  return quoted.append(Printable(path.string())).append(1, '"');
}

std::string Counted(int count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string SignalName(int signal) {
  return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : std::to_string(signal);
}

int ExitWith(std::ostream& err, const std::string& why, int exitCode) {
  err << "corvane-cli: " << why << "\n" << std::flush;
  return exitCode;
}

}  // namespace corvane::cli
