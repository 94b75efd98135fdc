// Fetching the online filter keyword list: the download from the configured server, then the
// box replaced, the file data/filtration.ini written and the keywords counted, with the
// status texts of each step. A failed download (no answer, or a status other than 2xx) keeps
// the box and the file as they were and says so.
//
// The fetch comes in three steps so that the window can download off the UI thread: Begin
// and Finish change the form on the UI thread, Download may run anywhere.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/stop_signal.h"
#include "state/configuration.h"
#include "state/main_form.h"

namespace corvane::filters {

// The configured list URL; a server's URL alone ("http://host[:port]") gets the list's path
// "/keywords/guolv.txt". Empty when nothing is configured.
std::string FilterKeywordUrl(const state::Configuration& configuration);

// The number of "|"-separated keywords, empty ones included (a trailing bar adds none).
int CountFilterKeywords(std::string_view filterText);

// Status part 0: the download starts.
void BeginFilterKeywordFetch(state::MainForm& form);

// The list as CP936 text (up to its first zero byte), or nothing when the download failed.
// `stop`, when given and set, ends the download at once.
std::optional<std::string> DownloadFilterKeywords(const state::Configuration& configuration,
                                                  platform::StopSignal* stop = nullptr);

// The box, the file, the count and the closing status texts for a downloaded list.
void FinishFilterKeywordFetch(const state::Configuration& configuration, state::MainForm& form,
                              const std::optional<std::string>& downloaded);

// The whole fetch on the calling thread.
void FetchFilterKeywords(const state::Configuration& configuration, state::MainForm& form);

// The fetch of the window's button: the download runs on a thread of its own while the window
// goes on; 按钮_在线获取 is disabled meanwhile, so a second click cannot start a second fetch.
// Start, Finish and the destructor belong to the UI thread.
class BackgroundFilterKeywordFetch {
 public:
  // Runs a task on the UI thread later; it must drop the task once this object is gone (a Qt
  // context object does).
  using Post = std::function<void(std::function<void()> task)>;

  BackgroundFilterKeywordFetch(const state::Configuration& configuration, state::MainForm& form,
                               Post post);
  // Stops a download in flight and waits for its thread.
  ~BackgroundFilterKeywordFetch();
  BackgroundFilterKeywordFetch(const BackgroundFilterKeywordFetch&) = delete;
  BackgroundFilterKeywordFetch& operator=(const BackgroundFilterKeywordFetch&) = delete;

  // False, doing nothing, while a fetch is going.
  bool Start();
  bool Running() const { return thread_.joinable(); }

 private:
  void Finish(std::optional<std::string> downloaded);

  const state::Configuration& configuration_;
  state::MainForm& form_;
  Post post_;
  platform::StopSignal stop_;
  std::thread thread_;
};

}  // namespace corvane::filters
