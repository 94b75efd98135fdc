// The collector's inputs read whole but never without end: at most a cap of bytes (a file of
// /dev/zero or a pipe that never closes is refused there, not read until memory runs out), and
// with the stop signals watched while a read waits, so Ctrl-C ends a collector that is still
// waiting for its keywords on standard input.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>

#include "cli/stop_signals.h"

namespace corvane::cli {

// The caps: keywords and filter keywords are lists a person keeps; cookies are bounded as the
// session's cookie jar is.
inline constexpr std::size_t kMaxKeywordInputBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxFilterInputBytes = 16 * 1024 * 1024;
// A promotion template.
inline constexpr std::size_t kMaxTemplateBytes = std::size_t{1} << 20;

// A stop signal arrived while an input was read: the collector ends before any request.
struct StoppedWhileReading {
  int signal;
};

// "16 MiB", "1 MiB", "512 KiB": a cap as the messages and the help name it.
std::string SizeText(std::size_t bytes);

// All bytes of `fd` until its end. `what` names the input in messages ("the keywords file
// \"k.txt\""). Throws BadInput when more than `limit` bytes come or a read fails, and
// StoppedWhileReading when `signals` (may be null) receives a stop signal first.
std::string ReadBounded(int fd, std::size_t limit, StopSignals* signals, const std::string& what);

// The same for a stream (no signals are watched).
std::string ReadBounded(std::istream& in, std::size_t limit, const std::string& what);

// The same for a named file, opened without waiting for a writer (a named pipe is read as its
// writer gives it, while the signals are watched).
std::string ReadBoundedFile(const std::filesystem::path& path, std::size_t limit,
                            StopSignals* signals, const std::string& what);

}  // namespace corvane::cli
