// Runs a built program with its standard output and error read through pipes (or its standard
// error on a pseudo-terminal), for tests of what a user sees. The destructor kills and reaps a
// child that is still running.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

// How many lines a program's output holds: its line breaks.
inline std::size_t LineCount(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct SpawnOptions {
  std::string standardOutputFile{};      // write stdout there instead of a pipe (e.g. /dev/full)
  bool standardErrorOnTerminal = false;  // stderr on a pseudo-terminal of 80 columns
  std::string standardInputFile{};       // read stdin from there (e.g. /dev/zero)
  bool standardInputPipe = false;        // stdin a pipe that InputFd() writes and CloseInput() ends
};

class SpawnedProgram {
 public:
  SpawnedProgram(const std::string& program, const std::vector<std::string>& args,
                 const SpawnOptions& options = {});
  ~SpawnedProgram();
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  // The next line of standard output (without its line break), or nothing when the output
  // ends or the time runs out first.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // The rest of standard output, until it ends (or the time runs out).
  std::string ReadRest(std::chrono::milliseconds timeout);
  // Closes our end of the standard output pipe, as "| head" does once it has enough.
  void CloseOutput();
  // Our end of the standard input pipe (SpawnOptions::standardInputPipe), and its closing.
  int InputFd() const { return in_; }
  void CloseInput();
  void Signal(int signal);
  // The exit status, or -1 when the child did not end in time or ended by a signal.
  int Wait(std::chrono::milliseconds timeout);
  // The next line of standard error (without its line break), or nothing when it ends or the
  // time runs out first.
  std::optional<std::string> ReadErrorLine(std::chrono::milliseconds timeout);
  // Everything written to standard error (and not yet read as a line) until it ends (or the
  // time runs out).
  std::string ErrorOutput(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  int pidFd_ = -1;
  int out_ = -1;
  int err_ = -1;
  int in_ = -1;
  std::string outBuffer_;
  std::string errBuffer_;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace corvane::testing
