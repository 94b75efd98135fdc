/*
 * Fetches the filter keyword list on a worker thread while the main wait loop waits, then
 * completes the form's fetch and checks the saved file. The worker stores its result, sets `done`
 * and wakes the loop. A stop signal seen by the loop sets the shared stop flag passed to the
 * download. Returns nothing on success, otherwise an exit code with its reason written to `err`.
 */
#include "cli/filter_list_fetch.h"

#include <atomic>
#include <string>
#include <thread>

#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "filters/filter_keyword_fetch.h"
#include "filters/filter_keyword_list.h"
#include "platform/files.h"
#include "platform/stop_signal.h"

namespace corvane::cli {

std::optional<int> FetchFilterList(const state::Configuration& configuration, state::MainForm& form,
                                   WaitLoop& loop, RunWatch& watch, RunDisplay& display,
                                   std::ostream& err) {
  filters::BeginFilterKeywordFetch(form);
  display.ShowStatusTexts(watch.TakeChanges());
  platform::StopSignal stop;
  std::optional<std::string> downloaded;
  std::atomic<bool> done = false;
  {
    std::jthread download([&] {
      downloaded = filters::DownloadFilterKeywords(configuration, &stop);
      done = true;
      loop.Wake();
    });
    loop.WaitUntil([&] { return done.load(); }, [&](int) { stop.Set(); });
  }
  // A stop signal wins over any download result: SIGINT (2) exits with 130.
  if (const int signal = loop.StopSignal()) {
    return ExitWith(err,
                    "stopped by " + SignalName(signal) +
                        " while downloading the filter keyword list; nothing was collected",
                    128 + signal);
  }
  filters::FinishFilterKeywordFetch(configuration, form, downloaded);
  display.ShowStatusTexts(watch.TakeChanges());
  if (!downloaded) {
    return ExitWith(err,
                    "downloading the filter keyword list from " +
                        Printable(filters::FilterKeywordUrl(configuration)) + " failed",
                    kExitFailed);
  }
  const std::filesystem::path file = filters::FilterKeywordFile(configuration);
  // The list counts as saved only when the file's bytes equal the filter box's text.
  if (platform::ReadWholeFile(file) != form.编辑框_过滤关键词.Text()) {
    return ExitWith(err,
                    "the filter keyword list was downloaded but " + Quoted(file) +
                        " could not be written (is there a data folder?)",
                    kExitFailed);
  }
  return std::nullopt;
}

}  // namespace corvane::cli
