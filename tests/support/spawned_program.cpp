/*
 * Starts a program with posix_spawn and lets a test talk to it. Standard output goes to a pipe or
 * an existing file, standard error to a pipe or a pseudo-terminal, and standard input optionally
 * comes from a pipe or a file. Reads poll against deadlines, and line reads keep leftover bytes in
 * a buffer per stream. A pidfd lets Wait bound its wait for exit; the destructor kills and reaps a
 * child not yet reaped, then closes every descriptor.
 */
#include "support/spawned_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

extern char** environ;

namespace corvane::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Clamps to zero once the deadline has passed, so poll returns at once instead of blocking forever
// on a negative timeout.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Appends what `fd` has until it ends or the deadline passes; false at its end.
bool ReadUntil(int fd, std::string& into, Clock::time_point deadline, bool untilLine) {
  // With untilLine the loop stops as soon as a newline is buffered; otherwise it reads until the
  // stream ends or the deadline passes.
  while (!untilLine || into.find('\n') == std::string::npos) {
    pollfd wanted{fd, POLLIN, 0};
    // A timeout or poll error returns true: the stream may still have more to give.
    if (poll(&wanted, 1, MillisecondsLeft(deadline)) <= 0) return true;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;  // the end (a pseudo-terminal reports EIO once the child left)
    into.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace

SpawnedProgram::SpawnedProgram(const std::string& program, const std::vector<std::string>& args,
                               const SpawnOptions& options) {
  int outPipe[2] = {-1, -1};
  int errEnds[2] = {-1, -1};  // [0] ours, [1] the child's
  // No output pipe is made when output goes to a file, so outPipe stays -1 and out_ ends up -1.
  if (options.standardOutputFile.empty() && pipe2(outPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (options.standardErrorOnTerminal) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    if (openpty(&errEnds[0], &errEnds[1], nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("openpty failed");
    }
    // openpty takes no flags, so both ends are marked close-on-exec here; the dup2 onto descriptor
    // 2 clears that flag on the child's copy, as it does for the pipe ends.
    fcntl(errEnds[0], F_SETFD, FD_CLOEXEC);
    fcntl(errEnds[1], F_SETFD, FD_CLOEXEC);
  } else if (pipe2(errEnds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  int inPipe[2] = {-1, -1};
  if (options.standardInputPipe && pipe2(inPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Input comes from the pipe when one was asked for, else from the named file, else it is
  // inherited.
  if (inPipe[0] >= 0) {
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  } else if (!options.standardInputFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 0, options.standardInputFile.c_str(), O_RDONLY, 0);
  }
  if (options.standardOutputFile.empty()) {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  } else {
    // Opened without O_CREAT, so the output file must already exist.
    posix_spawn_file_actions_addopen(&actions, 1, options.standardOutputFile.c_str(), O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, errEnds[1], 2);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends are closed here, so once the child exits, reads on our ends see the end
  // instead of waiting on this process's own copies.
  if (outPipe[1] >= 0) close(outPipe[1]);
  if (inPipe[0] >= 0) close(inPipe[0]);
  in_ = inPipe[1];
  close(errEnds[1]);
  out_ = outPipe[0];
  err_ = errEnds[0];
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  // A descriptor that becomes readable when the child exits; Wait polls it.
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

SpawnedProgram::~SpawnedProgram() {
  // A child that Wait did not reap is killed and reaped here, so no stray process outlives the
  // object.
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {pidFd_, out_, err_, in_}) {
    if (fd >= 0) close(fd);
  }
}

namespace {

std::optional<std::string> ReadLineOf(int fd, std::string& buffer,
                                      std::chrono::milliseconds timeout) {
  // A closed stream yields no line.
  if (fd < 0) return std::nullopt;
  ReadUntil(fd, buffer, Clock::now() + timeout, true);
  const std::size_t end = buffer.find('\n');
  // Bytes without a newline stay buffered for the next call.
  if (end == std::string::npos) return std::nullopt;
  std::string line = buffer.substr(0, end);
  buffer.erase(0, end + 1);
  return line;
}

}  // namespace

std::optional<std::string> SpawnedProgram::ReadLine(std::chrono::milliseconds timeout) {
  return ReadLineOf(out_, outBuffer_, timeout);
}

std::optional<std::string> SpawnedProgram::ReadErrorLine(std::chrono::milliseconds timeout) {
  return ReadLineOf(err_, errBuffer_, timeout);
}

std::string SpawnedProgram::ReadRest(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Reads until the stream ends, output is closed or the deadline passes, then returns everything
  // buffered, including what earlier ReadLine calls left, and empties the buffer.
  while (out_ >= 0 && Clock::now() < deadline && ReadUntil(out_, outBuffer_, deadline, false)) {
  }
  return std::exchange(outBuffer_, {});
}

void SpawnedProgram::CloseOutput() {
  // After this, a child that keeps writing gets EPIPE or SIGPIPE.
  close(out_);
  out_ = -1;
}

void SpawnedProgram::CloseInput() {
  // The child has no copy of the write end (it is close-on-exec), so closing ours gives it end of
  // file on standard input.
  close(in_);
  in_ = -1;
}

void SpawnedProgram::Signal(int signal) {
  // A reaped pid may already belong to another process, so only an unreaped child is signalled.
  if (!reaped_) kill(pid_, signal);
}

int SpawnedProgram::Wait(std::chrono::milliseconds timeout) {
  if (!reaped_) {
    pollfd exited{pidFd_, POLLIN, 0};
    // Returns -1 when the child has not exited in time; it stays unreaped, and Wait can be called
    // again.
    if (poll(&exited, 1, static_cast<int>(timeout.count())) <= 0) return -1;
    if (waitpid(pid_, &status_, 0) != pid_) return -1;
    reaped_ = true;
  }
  // A child ended by a signal also gives -1; the status is kept, so later calls return the same
  // value.
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

std::string SpawnedProgram::ErrorOutput(std::chrono::milliseconds timeout) {
  // Starts from what ReadErrorLine left buffered. On a pseudo-terminal the end comes as EIO once
  // the child has left, which ReadUntil treats as the end.
  std::string text = std::exchange(errBuffer_, {});
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline && ReadUntil(err_, text, deadline, false)) {
  }
  return text;
}

}  // namespace corvane::testing
