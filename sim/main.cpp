// corvane-sim: the sandbox affiliate platform as a program of its own, for trying Corvane
// (or curl, or a browser) against it. Serves until SIGINT or SIGTERM. Prints, on its second
// line, a collector command line holding a session it signed in itself and a keyword, so
// that it runs as pasted; with --session-file, on its third, how to renew that file; then the
// PIDs of that session's ad zones.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "sim/command_line.h"
#include "sim/sandbox_server.h"

namespace {

// The keyword of the printed collector command line (the collector refuses to run without
// one); any keyword finds items in the sandbox's catalogue.
constexpr const char* kExampleKeyword = "连衣裙";

// The collector beside this program in the build tree, or the bare name.
std::string CollectorCommand() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  const fs::path sibling = self.parent_path().parent_path() / "cli" / "corvane-cli";
  return !error && fs::exists(sibling, error) ? sibling.string() : "corvane-cli";
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane::sim;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = ParseCommandLine(args);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "corvane-sim: " << *error << "\n";
    return 2;
  }
  const CommandLine& line = std::get<CommandLine>(parsed);
  if (line.help || line.version) {
    std::cout << (line.help ? std::string(UsageText()) : "corvane-sim " CORVANE_VERSION "\n");
    return 0;
  }

  // Blocked before any thread starts, so that only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    SandboxServer server(line.options);
    server.Start();
    std::cout << "corvane-sim: publisher " << server.BaseUrl() << " login " << server.LoginUrl()
              << " filter-list " << server.FilterListUrl() << "\n";
    // A session signed in without the form, so the collector can be tried at once.
    const SandboxServer::Session session = server.CreateSession();
    if (!line.sessionFile.empty() &&
        !corvane::platform::WriteWholeFile(line.sessionFile, session.cookies + "\n")) {
      std::cerr << "corvane-sim: cannot write the session file \"" << line.sessionFile << "\"\n";
      return 1;
    }
    std::cout << CollectorCommand() << " --publisher-host " << server.PublisherHost()
              << " --cookies " << ShellQuoted(session.cookies) << " " << kExampleKeyword
              << std::endl;
    if (!line.sessionFile.empty()) {
      // What a collector waiting on the file needs once the session lapsed or met a check.
      std::cout << "corvane-sim: fresh cookies for the session file: curl -s " << server.BaseUrl()
                << "/sandbox/session > " << ShellQuoted(line.sessionFile) << std::endl;
    }
    // The session's ad zones, for --pid.
    std::cout << "corvane-sim: ad zones (PID) of the session:";
    for (const std::string& pid : server.AdZonePids("sandbox")) std::cout << " " << pid;
    std::cout << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
  } catch (const std::exception& error) {
    std::cerr << "corvane-sim: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
