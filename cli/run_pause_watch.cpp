/*
 * Turns the run's report into a pause description and prints one line for each distinct pause,
 * naming where to act. It then either polls the cookie file and hands the file's session to the
 * parked run, or, with no file to watch, stops the run at once. Update is called at every wake-up.
 * A pause is told apart from the next one by its pauses count, so the message and the stop or
 * watch happen once per pause.
 */
#include "cli/run_pause_watch.h"

#include "cli/collector_inputs.h"
#include "cli/input_text.h"
#include "cli/message_text.h"
#include "engine/collection_run.h"
#include "text/charset.h"

namespace corvane::cli {

namespace {

bool CanWaitFor(const CollectorOptions& options) {
  // Waiting needs all of these: a cookie file given as a real path rather than the standard
  // stream, no --no-wait, and a file that the watch can follow.
  return options.cookieFile && *options.cookieFile != kStandardStream && !options.noWait &&
         CookieFileWatch::CanWatch(*options.cookieFile);
}

}  // namespace

PersonPause PauseOfRun(const state::RunReport& report) {
  return {report.runState == state::RunState::Paused, report.pauses, report.pausedFor,
          report.checkUrl,
          "keyword " + std::to_string(report.keyword) + " (" +
              Printable(text::Cp936ToUtf8(report.keywordText)) + "), page " +
              std::to_string(report.page)};
}

std::string PauseText(const PersonPause& pause, const std::string& publisherHost,
                      const std::optional<std::filesystem::path>& cookieFile) {
  // The publisher site is the fallback address. A signed-out session always points there, and so
  // does a check that came without its own page.
  const std::string site = "http://" + publisherHost + "/";
  const bool signedOut = pause.cause == state::AnswerKind::kSignedOut;
  const std::string url =
      signedOut || pause.checkUrl.empty() ? site : Printable(text::Cp936ToUtf8(pause.checkUrl));
  std::string text = "paused at " + pause.where + ": " +
                     (signedOut ? "the session is signed out; sign in again at "
                                : "the platform asks for a check; pass it at ") +
                     url;
  if (cookieFile) text += " and save the new cookies to " + Quoted(*cookieFile);
  return text;
}

RunPauseWatch::RunPauseWatch(const CollectorOptions& options,
                             const state::Configuration& configuration, const CollectorIo& io)
    : io_(io), publisherHost_(configuration.publisherHost) {
  if (CanWaitFor(options)) {
    file_ = *options.cookieFile;
    // Taken now, just after the inputs were read: a file saved anew while the run still
    // goes is taken at the first pause.
    watch_.emplace(*file_, kPollInterval);
  }
}

std::optional<std::chrono::milliseconds> RunPauseWatch::Tick() const {
  return watch_ ? std::optional(kPollInterval) : std::nullopt;
}

void RunPauseWatch::Update(const PersonPause& pause, state::SharedState& state,
                           const std::function<void()>& clearLine) {
  if (!pause.paused) {
    inPause_ = false;
    return;
  }
  // A pause counts as new when it is entered from outside a pause, or when its pauses count
  // differs. For example, a count going from 1 to 2 while still paused announces the second pause
  // again.
  if (!inPause_ || pause.pauses != pause_) {
    inPause_ = true;
    pause_ = pause.pauses;
    handedOver_ = false;
    clearLine();
    io_.err << "corvane-cli: " << PauseText(pause, publisherHost_, file_) << "\n" << std::flush;
    // Without a watch, the cause is recorded for the exit code and the run is stopped. Later calls
    // during this pause do nothing more, since inPause_ is set and there is no watch.
    if (!watch_) {
      stoppedFor_ = pause.cause;
      engine::StopCollection(state);
      return;
    }
  }
  // After a handover the file is not read again during this pause; the next pause resets
  // handedOver_.
  if (watch_ && !handedOver_) WatchFile(state, clearLine);
}

void RunPauseWatch::WatchFile(state::SharedState& state, const std::function<void()>& clearLine) {
  // Acts only on a change that has settled. Take is called before reading, whether or not the read
  // below succeeds.
  if (!watch_->ChangedAndSettled()) return;
  watch_->Take();
  try {
    // A BadInput thrown while reading the file or extracting the token is caught below, and the
    // pause stays open.
    std::string cookies = ReadCookieFile(*file_, io_);
    std::string token = SessionToken(cookies);
    // False only when the run stopped meanwhile; its end follows.
    handedOver_ = state.runPause.Resume({std::move(cookies), std::move(token)});
    if (handedOver_) {
      clearLine();
      io_.err << "corvane-cli: going on with the cookies of " << Quoted(*file_) << "\n"
              << std::flush;
    }
  } catch (const BadInput& problem) {
    // The run keeps waiting: a second save may bring what the first lacked.
    clearLine();
    io_.err << "corvane-cli: " << problem.what() << "; still waiting for fresh cookies in "
            << Quoted(*file_) << "\n"
            << std::flush;
  }
}

}  // namespace corvane::cli
