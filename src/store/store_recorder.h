// The run's recorder on the run store: a new run (or the continued one) is begun in the store,
// each page kept in one transaction and only then shown, the end written. The pages are kept
// and shown in order by a writer thread of the recorder's, so the run asks for its next page
// while the last one is written. When "only new items" is on, the items that earlier runs
// collected are left out.
//
// The store never endangers a run: the first failure of the store (a full disk, say) is
// reported once, through the problem callback, and the store is not used again; the run goes
// on in memory and the file is left as it is.
//
// Threading contract. The recorder's calls come from the run's worker (state/run_recorder.h);
// SetNewOnly, ContinueRun and Problem may be called from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>

#include "state/run_recorder.h"
#include "store/run_store.h"

namespace corvane::store {

class StoreRecorder : public state::RunRecorder {
 public:
  // `problem` hears the one failure in a sentence (UTF-8) naming the file and the problem; it
  // runs on the worker and follows the observers' rules (records or posts, never blocks).
  StoreRecorder(std::shared_ptr<RunStore> store,
                std::function<void(const std::string& utf8)> problem = {});
  // Keeps and shows the pages still waiting, then ends the writer.
  ~StoreRecorder() override;
  StoreRecorder(const StoreRecorder&) = delete;
  StoreRecorder& operator=(const StoreRecorder&) = delete;

  // For the runs that start from now on.
  void SetNewOnly(bool newOnly) { newOnly_ = newOnly; }
  bool NewOnly() const { return newOnly_; }
  // The next run started as a continuation goes on with this run of the store.
  void ContinueRun(long long run) { continued_ = run; }

  void RunStarted(const state::RunStart& start) override;
  bool CollectedBefore(std::string_view itemKey) const override;
  void PageKept(state::KeptPage page, Show show) override;
  void Flush() override;
  void RunEnded(const state::RunReport& report) override;

  // The failure that ended the store's use, if any (UTF-8).
  std::optional<std::string> Problem() const;

 private:
  // Runs `step` on the store unless it has failed; a failure ends its use.
  template <typename Step>
  void Use(const char* doing, Step step);

  struct Waiting {
    state::KeptPage page;
    Show show;
  };
  void Write();

  std::shared_ptr<RunStore> store_;  // used by the run's worker, and by the writer meanwhile
  std::function<void(const std::string&)> problemCallback_;
  std::atomic<bool> newOnly_{false};
  std::atomic<long long> continued_{0};
  long long run_ = 0;
  long long nextPosition_ = 0;
  bool runNewOnly_ = false;
  std::unordered_set<std::string> collectedBefore_;
  mutable std::mutex problemMutex_;
  std::optional<std::string> problem_;

  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::deque<Waiting> queue_;  // guarded by queueMutex_
  bool writing_ = false;       // a page taken from the queue is being kept and shown
  bool ending_ = false;
  std::thread writer_;
};

// The sentence a failure of the store is reported in: the file, what failed and SQLite's words.
std::string StoreProblemText(const std::filesystem::path& file, const std::string& doing,
                             const std::string& problem);

}  // namespace corvane::store
