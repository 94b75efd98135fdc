// What the collector does when the run or the conversion after it waits for a person (the
// session is signed out, or the platform asks for a check): it says once, in one line, why and
// where the person acts. Then it waits for the cookie file to change and hands the file's
// session to the waiting task, which asks the same page or item again; or, when there is no
// file to wait for (cookies given inline or on standard input, --no-wait), it stops the task
// there, so that every output holds the rows so far and the exit status names the cause. Main
// thread only.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>

#include "cli/collector_io.h"
#include "cli/cookie_file_watch.h"
#include "cli/options.h"
#include "state/configuration.h"
#include "state/run_report.h"
#include "state/shared_state.h"

namespace corvane::cli {

// A task as the watch follows it: whether it waits for a person now, and for what.
struct PersonPause {
  bool paused = false;
  int pauses = 0;  // the pauses the task went through before (tells one pause from the next)
  state::AnswerKind cause = state::AnswerKind::kNone;
  std::string checkUrl;  // CP936: the check's page, if it named one
  std::string where;     // UTF-8: where the task stands, e.g. "keyword 2 (T恤), page 3"
};

// The run's report as such a pause.
PersonPause PauseOfRun(const state::RunReport& report);

// The line that says why the run waits and where to go (UTF-8, without "corvane-cli: "):
// the check's own page, or the publisher site, where a signed-out user signs in again and
// where the platform shows a check that came without a page of its own. `cookieFile`: where
// the fresh cookies are awaited, if they are.
std::string PauseText(const PersonPause& pause, const std::string& publisherHost,
                      const std::optional<std::filesystem::path>& cookieFile);
inline std::string PauseText(const state::RunReport& report, const std::string& publisherHost,
                             const std::optional<std::filesystem::path>& cookieFile) {
  return PauseText(PauseOfRun(report), publisherHost, cookieFile);
}

class RunPauseWatch {
 public:
  // How often the cookie file is looked at while the run waits for it.
  static constexpr std::chrono::milliseconds kPollInterval{100};

  RunPauseWatch(const CollectorOptions& options, const state::Configuration& configuration,
                const CollectorIo& io);

  // The longest wait the wait loop may make for this watch's sake: the poll interval when
  // there is a file to wait for.
  std::optional<std::chrono::milliseconds> Tick() const;

  // At every wake-up of the wait loop, with where the task stands. The task parks in the
  // shared state's RunPause and stops with its stop signal. `clearLine` clears the progress
  // line before a message is written.
  void Update(const PersonPause& pause, state::SharedState& state,
              const std::function<void()>& clearLine);

  // The cause the task was stopped for at a pause (nothing to wait for), or kNone.
  state::AnswerKind StoppedFor() const { return stoppedFor_; }

 private:
  void WatchFile(state::SharedState& state, const std::function<void()>& clearLine);

  const CollectorIo& io_;
  const std::string publisherHost_;
  std::optional<std::filesystem::path> file_;  // the cookie file waited for
  std::optional<CookieFileWatch> watch_;
  bool inPause_ = false;
  int pause_ = 0;            // report.pauses of the pause the run is in
  bool handedOver_ = false;  // this pause got its session
  state::AnswerKind stoppedFor_ = state::AnswerKind::kNone;
};

}  // namespace corvane::cli
