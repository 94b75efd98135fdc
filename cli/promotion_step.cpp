/*
 * Converts every collected row on a worker thread while this thread waits in the WaitLoop. The
 * loop wakes on each result, each pause and the end, and a signal sets the state's stop signal.
 * The callbacks and the pause watch share the current row and a PersonPause under pauseMutex.
 * After the join, the client's session goes back into the state, the promotion texts are written,
 * and the exit code is chosen, with a stop at a pause ranking above failed rows.
 */
#include "cli/promotion_step.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "export/promotion_text.h"
#include "platform/files.h"
#include "promote/conversion_run.h"
#include "promote/promotion_cells.h"
#include "text/charset.h"

namespace corvane::cli {

PromotionEnd PromoteCollectedRows(const CollectorOptions& options, const std::string& templateUtf8,
                                  state::SharedState& state, state::MainForm& form, WaitLoop& loop,
                                  RunPauseWatch& pauses, std::ostream& err) {
  // The PID is dereferenced without a check, relying on ParseCommandLine requiring a --pid that
  // ParsePid accepted whenever --promote is given.
  const promote::Pid pid = *promote::ParsePid(*options.pid);
  const std::vector<std::string> ids = promote::ItemIdsOfRows(state, form);
  promote::PromotionClient client(state.webClient, state.configuration.publisherHost,
                                  {state.sessionCookies, state.sessionToken});
  promote::ConversionMemo memo;
  promote::ConversionRunOptions runOptions;
  runOptions.settings = state.CurrentRunSettings();
  // Where the conversion stands, for the pause line: written by its thread, read by this one.
  std::mutex pauseMutex;
  PersonPause pause;
  std::size_t current = 0;  // the item being asked
  // Runs on the worker thread. current counts the items answered, so a later pause names row
  // current+1, which is item ids[current], the one still being asked.
  runOptions.onResult = [&](std::size_t index, const promote::ConversionResult& result) {
    if (result.outcome == promote::ConversionOutcome::kConverted) {
      promote::FillPromotionCells(state, form, result.itemId, result.links);
    }
    std::lock_guard lock(pauseMutex);
    current = index + 1;
    loop.Wake();
  };
  runOptions.awaitPerson = [&](state::AnswerKind cause, const std::string& checkUrl) {
    // The lambda publishes the cause, the check page and the position for the watch, then wakes
    // the loop so the pause line appears. Whatever session Pause yields is handed back to the
    // conversion.
    std::optional<state::Session> session = state.runPause.Pause(state.stopSignal, [&] {
      std::lock_guard lock(pauseMutex);
      pause.paused = true;
      pause.cause = cause;
      pause.checkUrl = checkUrl;
      pause.where = "row " + std::to_string(current + 1) + " of " + std::to_string(ids.size()) +
                    " to convert (item " + Printable(text::Cp936ToUtf8(ids[current])) + ")";
      loop.Wake();
    });
    std::lock_guard lock(pauseMutex);
    pause.paused = false;
    ++pause.pauses;
    return session;
  };
  // The conversion runs beside this thread, which keeps watching for Ctrl-C and the cookie file;
  // the stop signal of the state also cuts a transfer in flight.
  // The run's last pause may still be the one the watch follows: the conversion's first is new.
  pauses.Update(PersonPause{}, state, [] {});
  promote::ConversionReport report;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    report = promote::ConvertItems(client, pid, ids, memo, state.stopSignal, runOptions);
    done = true;
    loop.Wake();
  });
  const auto watchPause = [&] {
    PersonPause now;
    {
      std::lock_guard lock(pauseMutex);
      now = pause;
    }
    pauses.Update(now, state, [] {});
  };
  // Returns once done is set. Between wakes, watchPause copies the shared pause under the lock
  // before handing it to the watch.
  loop.WaitUntil([&] { return done.load(); }, [&](int) { state.stopSignal.Set(); }, watchPause,
                 pauses.Tick());
  worker.join();
  // The session the client ended with, including cookies taken at a pause, replaces the state's
  // session.
  state.sessionCookies = client.Session().cookies;
  state.sessionToken = client.Session().token;

  if (!options.quiet) {
    err << "corvane-cli: " << text::Cp936ToUtf8(promote::ConversionEndText(report)) << "\n";
  }
  if (options.promoFile) {
    const std::string texts = exports::PromotionTexts(templateUtf8, form.超级列表框_采集宝贝);
    if (!platform::WriteWholeFile(*options.promoFile, texts)) {
      return {kExitFailed,
              "writing the promotion text file " + Quoted(*options.promoFile) + " failed"};
    }
  }
  // Rows converted earlier also count. For example, 10 results with 7 converted and 1 already
  // converted give "2 of 10 rows were not converted".
  const std::size_t converted = report.Count(promote::ConversionOutcome::kConverted) +
                                report.Count(promote::ConversionOutcome::kAlreadyConverted);
  const std::string notConverted = std::to_string(report.results.size() - converted) + " of " +
                                   std::to_string(report.results.size()) +
                                   " rows were not converted";
  switch (pauses.StoppedFor()) {
    case state::AnswerKind::kSignedOut:
      return {kExitNotSignedIn, notConverted + ": the session is not signed in"};
    case state::AnswerKind::kCheckRequired:
      return {kExitCheckRequired,
              notConverted + ": the platform wants a check passed in a browser"};
    default:
      break;
  }
  // An empty PromotionEnd means exit code 0 with no reason.
  if (converted == report.results.size()) return {};
  return {kExitPagesFailed, notConverted + " (no link or no answer)"};
}

}  // namespace corvane::cli
