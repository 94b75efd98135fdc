/*
 * PageKept only queues a page. The writer thread, running Write, takes the queued entries one at a
 * time, keeps each in the store and then calls its show, and Flush waits until the queue is empty
 * and no entry is in hand. RunStarted and RunEnded both flush, so run_ and nextPosition_ never
 * change while the writer uses them. Use wraps every store call: the first exception drops the
 * store, records the text and calls the problem callback, and every later call then does nothing.
 */
#include "store/store_recorder.h"

#include "engine/run_form_values.h"

namespace corvane::store {

std::string StoreProblemText(const std::filesystem::path& file, const std::string& doing,
                             const std::string& problem) {
  return "the run store " + file.string() + ": " + doing + " failed (" + problem + ")";
}

StoreRecorder::StoreRecorder(std::shared_ptr<RunStore> store,
                             std::function<void(const std::string&)> problem)
    : store_(std::move(store)),
      problemCallback_(std::move(problem)),
      writer_([this] { Write(); }) {}

StoreRecorder::~StoreRecorder() {
  {
    std::lock_guard lock(queueMutex_);
    ending_ = true;
  }
  queueChanged_.notify_all();
  writer_.join();
}

void StoreRecorder::Write() {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    queueChanged_.wait(lock, [&] { return ending_ || !queue_.empty(); });
    // Write returns only once the queue is empty, so pages queued before destruction are still
    // kept and shown.
    if (queue_.empty()) return;  // ending, nothing left
    Waiting next = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    // The lock is released during the write so PageKept can keep queuing pages.
    lock.unlock();
    // Entries marked cutShort skip KeepPage but still run their show; RunEnded uses this to call
    // EndRun on the writer, in queue order.
    if (!next.page.cutShort) {
      Use("keeping a page", [&](RunStore& store) {
        store.KeepPage(run_, next.page, nextPosition_);
        // nextPosition_ moves only after KeepPage succeeds: a page of 20 rows kept from position 0
        // makes the next page start at 20.
        nextPosition_ += static_cast<long long>(next.page.rows.size());
      });
    }
    next.show(next.page);
    lock.lock();
    writing_ = false;
    // This wakes Flush, which is waiting for the queue to empty and writing_ to clear.
    queueChanged_.notify_all();
  }
}

void StoreRecorder::Flush() {
  std::unique_lock lock(queueMutex_);
  // An empty queue alone is not enough, because the last page may still be in the writer's hands.
  queueChanged_.wait(lock, [&] { return queue_.empty() && !writing_; });
}

template <typename Step>
void StoreRecorder::Use(const char* doing, Step step) {
  if (!store_) return;
  try {
    step(*store_);
  } catch (const std::exception& failure) {
    const std::string text =
        StoreProblemText(store_->File(), doing, failure.what()) + "; the run goes on without it";
    // With store_ reset, the check at the top of Use returns at once for every later call.
    store_.reset();
    {
      std::lock_guard lock(problemMutex_);
      problem_ = text;
    }
    if (problemCallback_) problemCallback_(text);
  }
}

void StoreRecorder::RunStarted(const state::RunStart& start) {
  // The writer may still be ending the previous run.
  Flush();
  // exchange(0) consumes the continuation, so it applies to one run only.
  const long long continued = continued_.exchange(0);
  collectedBefore_.clear();
  nextPosition_ = 0;
  // A resumed start with no stored run to continue falls through to a new run.
  if (start.resumed && continued > 0) {
    run_ = continued;
    Use("continuing the run", [&](RunStore& store) {
      const std::optional<RunSummary> summary = store.Summary(run_);
      // A missing run takes Use's failure path and so ends the store's use.
      if (!summary) throw StoreError(SQLITE_NOTFOUND, "the run is no longer there");
      // The run carries on after its stored rows: 40 rows kept means the next row goes to position
      // 40.
      nextPosition_ = summary->rows;
      runNewOnly_ = summary->newOnly;
      store.ContinueRun(run_);
    });
  } else {
    runNewOnly_ = newOnly_;
    Use("starting the run",
        [&](RunStore& store) { run_ = store.BeginRun(start.formValues, runNewOnly_); });
  }
  // A continued run takes runNewOnly_ from its stored summary, not from the current setting.
  if (runNewOnly_) {
    Use("reading the items of earlier runs",
        [&](RunStore& store) { collectedBefore_ = store.ItemsCollectedBefore(run_); });
  }
}

bool StoreRecorder::CollectedBefore(std::string_view itemKey) const {
  return runNewOnly_ && collectedBefore_.contains(std::string(itemKey));
}

void StoreRecorder::PageKept(state::KeptPage page, Show show) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back({std::move(page), std::move(show)});
  }
  queueChanged_.notify_all();
}

void StoreRecorder::RunEnded(const state::RunReport& report) {
  // Written (and synced) by the writer after the pages before it; the run's end is published
  // once it is on disk.
  state::KeptPage end;
  end.cutShort = true;
  {
    std::lock_guard lock(queueMutex_);
    // The end travels as a cutShort entry, so the writer calls EndRun only after every page queued
    // before it.
    queue_.push_back({std::move(end), [this, report](state::KeptPage&) {
                        Use("ending the run", [&](RunStore& store) { store.EndRun(run_, report); });
                      }});
  }
  queueChanged_.notify_all();
  // RunEnded returns only once EndRun has run or failed.
  Flush();
}

std::optional<std::string> StoreRecorder::Problem() const {
  std::lock_guard lock(problemMutex_);
  return problem_;
}

}  // namespace corvane::store
