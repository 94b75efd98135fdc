#include "store/store_recorder.h"

#include "engine/run_form_values.h"

namespace corvane::store {

std::string StoreProblemText(const std::filesystem::path& file, const std::string& doing,
                             const std::string& problem) {
  return "the run store " + file.string() + ": " + doing + " failed (" + problem + ")";
}

StoreRecorder::StoreRecorder(std::shared_ptr<RunStore> store,
                             std::function<void(const std::string&)> problem)
    : store_(std::move(store)), problemCallback_(std::move(problem)) {}

template <typename Step>
void StoreRecorder::Use(const char* doing, Step step) {
  if (!store_) return;
  try {
    step(*store_);
  } catch (const std::exception& failure) {
    const std::string text =
        StoreProblemText(store_->File(), doing, failure.what()) + "; the run goes on without it";
    store_.reset();
    {
      std::lock_guard lock(problemMutex_);
      problem_ = text;
    }
    if (problemCallback_) problemCallback_(text);
  }
}

void StoreRecorder::RunStarted(const state::RunStart& start) {
  const long long continued = continued_.exchange(0);
  collectedBefore_.clear();
  nextPosition_ = 0;
  if (start.resumed && continued > 0) {
    run_ = continued;
    Use("continuing the run", [&](RunStore& store) {
      const std::optional<RunSummary> summary = store.Summary(run_);
      if (!summary) throw StoreError(SQLITE_NOTFOUND, "the run is no longer there");
      nextPosition_ = summary->rows;
      runNewOnly_ = summary->newOnly;
      store.ContinueRun(run_);
    });
  } else {
    runNewOnly_ = newOnly_;
    Use("starting the run",
        [&](RunStore& store) { run_ = store.BeginRun(start.formValues, runNewOnly_); });
  }
  if (runNewOnly_) {
    Use("reading the items of earlier runs",
        [&](RunStore& store) { collectedBefore_ = store.ItemsCollectedBefore(run_); });
  }
}

bool StoreRecorder::CollectedBefore(std::string_view itemKey) const {
  return runNewOnly_ && collectedBefore_.contains(std::string(itemKey));
}

void StoreRecorder::PageKept(const state::KeptPage& page) {
  Use("keeping a page", [&](RunStore& store) {
    store.KeepPage(run_, page, nextPosition_);
    nextPosition_ += static_cast<long long>(page.rows.size());
  });
}

void StoreRecorder::RunEnded(const state::RunReport& report) {
  Use("ending the run", [&](RunStore& store) { store.EndRun(run_, report); });
}

std::optional<std::string> StoreRecorder::Problem() const {
  std::lock_guard lock(problemMutex_);
  return problem_;
}

}  // namespace corvane::store
