/*
 * Builds kill hooks for store tests from environment variables. It parses the moment, supplies
 * store limits that carry a commit countdown, and for the other moments either wraps the recorder
 * or subscribes to reports. Each hook counts calls in a shared atomic counter and raises SIGKILL
 * on the Nth call, so the process dies without any cleanup.
 */
#include "cli/store_test_hooks.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>

namespace corvane::cli {

namespace {

[[noreturn]] void KillSelf() {
  raise(SIGKILL);
  // abort follows in case raise returns, so the function never returns.
  std::abort();
}

// Ends the process once it has been called `count` times.
auto Countdown(long long count) {
  // The counter is shared through the pointer, so every copy of the lambda adds to one total. The
  // equality test fires exactly once, on the Nth call, and later calls pass by.
  auto calls = std::make_shared<std::atomic<long long>>(0);
  return [calls, count] {
    if (++*calls == count) KillSelf();
  };
}

class KillingRecorder : public state::RunRecorder {
 public:
  KillingRecorder(std::shared_ptr<state::RunRecorder> inner, long long count)
      : inner_(std::move(inner)), countdown_(Countdown(count)) {}
  void RunStarted(const state::RunStart& start) override { inner_->RunStarted(start); }
  bool CollectedBefore(std::string_view itemKey) const override {
    return inner_->CollectedBefore(itemKey);
  }
  // The kill comes once the page is kept, before its rows are shown.
  void PageKept(state::KeptPage page, Show show) override {
    // The countdown runs inside the show callback: after the inner recorder has kept the page and
    // before its rows are shown.
    inner_->PageKept(std::move(page),
                     [countdown = countdown_, show = std::move(show)](state::KeptPage& kept) {
                       countdown();
                       show(kept);
                     });
  }
  void Flush() override { inner_->Flush(); }
  void RunEnded(const state::RunReport& report) override { inner_->RunEnded(report); }

 private:
  std::shared_ptr<state::RunRecorder> inner_;
  std::function<void()> countdown_;
};

}  // namespace

std::optional<KillMoment> KillMomentFromEnvironment() {
  const char* value = std::getenv("CORVANE_TEST_KILL_AT");
  if (!value) return std::nullopt;
  const std::string text = value;
  const auto colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  // atoll reads the digits after the colon. "kept:3" gives moment "kept" and count 3, while
  // "kept:x" gives 0 and is rejected below.
  KillMoment moment{text.substr(0, colon), std::atoll(text.c_str() + colon + 1)};
  if (moment.count <= 0) return std::nullopt;
  return moment;
}

store::StoreLimits StoreTestLimits(const std::optional<KillMoment>& moment) {
  store::StoreLimits limits;
  if (const char* pages = std::getenv("CORVANE_TEST_STORE_PAGES")) {
    // Read with atoll, so a non-numeric value gives 0.
    limits.maxPageCount = std::atoll(pages);
  }
  if (moment && moment->moment == "commit") limits.beforePageCommit = Countdown(moment->count);
  return limits;
}

std::shared_ptr<state::RunRecorder> ArmKillMoment(const KillMoment& moment,
                                                  std::shared_ptr<state::RunRecorder> recorder,
                                                  state::SharedState& state,
                                                  ui::Subscription& watch) {
  // A kept moment with no recorder to wrap arms nothing. The recorder, possibly null, is returned
  // unchanged.
  if (moment.moment == "kept" && recorder) {
    return std::make_shared<KillingRecorder>(std::move(recorder), moment.count);
  }
  if (moment.moment == "keyword") {
    const long long keyword = moment.count;
    watch = state.RunReportChanged().Subscribe([keyword](const state::RunReport& report) {
      // Fires on a report for keyword N at page 0 of an unfinished run; for example, keyword:2
      // kills as keyword 2 starts.
      if (report.keyword == keyword && report.page == 0 && !report.finished) KillSelf();
    });
  }
  return recorder;
}

}  // namespace corvane::cli
