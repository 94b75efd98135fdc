// What the run store costs a run: the same collection of about 100,000 rows (every page of
// some 300 keywords) against the in-process sandbox, with the store (one transaction per
// 40-row page, in a fresh file) and without, in five interleaved pairs: the fastest of each
// and the median of the pairs' ratios. Also the writer thread's own CPU, the run's wait for
// its end, and how long a page waits from its hand-over to the store until it is kept and
// its rows are shown.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/collection_run.h"
#include "sim/catalogue.h"
#include "sim/sandbox_server.h"
#include "store/store_recorder.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace {

using namespace corvane;

double ProcessCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}
using Clock = std::chrono::steady_clock;

constexpr int kPairs = 5;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Times each page from its hand-over to the recorder until its rows are shown (kept first).
class TimedRecorder : public store::StoreRecorder {
 public:
  using StoreRecorder::StoreRecorder;
  void PageKept(state::KeptPage page, Show show) override {
    const auto began = Clock::now();
    StoreRecorder::PageKept(
        std::move(page), [this, began, show = std::move(show)](state::KeptPage& kept) {
          show(kept);
          timespec cpu;
          clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
          writerCpu = cpu.tv_sec + cpu.tv_nsec / 1e9;
          pageMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        });
  }
  void RunEnded(const state::RunReport& report) override {
    const auto began = Clock::now();
    StoreRecorder::RunEnded(report);
    endMs = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
  }
  double endMs = 0;            // the run's wait for its end to be kept
  double writerCpu = 0;        // the writer thread's CPU time at the last page shown
  std::vector<double> pageMs;  // written by the recorder's writer, read after the run
};

// Keywords whose catalogues together hold a little over 100,000 rows once the items that
// recur under several keywords are left out (as bench_main_window's run).
std::string Keywords() {
  const char* stems[] = {"连衣裙", "T恤",  "手机壳", "运动鞋", "面膜",
                         "口红",   "零食", "耳机",   "背包",   "茶叶"};
  std::string keywords;
  std::size_t items = 0;
  for (int k = 0; items < 123000; ++k) {
    const std::string keyword = std::string(stems[k % 10]) + std::to_string(k / 10);
    items += sim::BuildKeywordItems(keyword)->items.size();
    if (k) keywords += "\r\n";
    keywords += text::Utf8ToCp936(keyword);
  }
  return keywords;
}

}  // namespace

int main() {
  sim::SandboxServer sandbox;
  sandbox.Start();
  const std::string keywords = Keywords();
  std::vector<double> with, without, pageMs, cpuWith, cpuWithout, writerCpu, endMs;
  int rows = 0, pages = 0;
  for (int round = 0; round < 2 * kPairs; ++round) {
    const bool stored = round % 2 == 1;
    testing::TempDir dir;
    state::Configuration configuration;
    configuration.publisherHost = sandbox.PublisherHost();
    configuration.programDirectory = dir.Path();
    state::SharedState state(configuration);
    const auto session = sandbox.CreateSession();
    state.sessionCookies = session.cookies;
    state.sessionToken = session.token;
    std::shared_ptr<TimedRecorder> recorder;
    if (stored) {
      recorder = std::make_shared<TimedRecorder>(
          std::make_shared<store::RunStore>(store::RunStoreFile(configuration)));
      state.runRecorder = recorder;
    }
    state::MainForm form;
    form.编辑框_过滤关键词.SetText("");
    form.编辑框_页数.SetText("20");
    for (ui::EditBox* box :
         {&form.编辑框_佣金比例, &form.编辑框_推广数小, &form.编辑框_价格小, &form.编辑框_价格大}) {
      box->SetText("");
    }
    form.编辑框_关键词.SetText(keywords);
    const double cpuBefore = ProcessCpuSeconds();
    const auto began = Clock::now();
    engine::StartCollection(state, form);
    engine::JoinCollection(state);
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    (stored ? with : without).push_back(seconds);
    (stored ? cpuWith : cpuWithout).push_back(ProcessCpuSeconds() - cpuBefore);
    rows = form.超级列表框_采集宝贝.RowCount();
    pages = state.LastRunReport().pagesRequested;
    if (recorder) {
      if (recorder->Problem()) {
        std::fprintf(stderr, "bench_run_store: %s\n", recorder->Problem()->c_str());
        return 1;
      }
      writerCpu.push_back(recorder->writerCpu);
      endMs.push_back(recorder->endMs);
      pageMs.insert(pageMs.end(), recorder->pageMs.begin(), recorder->pageMs.end());
    }
  }
  // Each pair's ratio, then their median: a busy moment of the machine spoils one pair, not
  // the figure.
  std::vector<double> ratios;
  for (int p = 0; p < kPairs; ++p) ratios.push_back(with[p] / without[p]);
  const double fastestWith = *std::min_element(with.begin(), with.end());
  const double fastestWithout = *std::min_element(without.begin(), without.end());
  const double leastCpuWith = *std::min_element(cpuWith.begin(), cpuWith.end());
  const double leastCpuWithout = *std::min_element(cpuWithout.begin(), cpuWithout.end());
  std::sort(pageMs.begin(), pageMs.end());
  std::printf(
      "process CPU (sandbox included), least of %d: with the store %.3f s, without %.3f s, "
      "ratio %.3f\n",
      kPairs, leastCpuWith, leastCpuWithout, leastCpuWith / leastCpuWithout);
  std::printf("the store's writer thread: %.3f s of CPU a run (median), %.3f ms a page\n",
              Median(writerCpu), Median(writerCpu) * 1000 / pages);
  std::printf("the run's wait for its end to be kept: median %.1f ms\n", Median(endMs));
  std::printf(
      "page kept and shown, from its hand-over: median %.3f ms, 99th percentile %.3f ms, "
      "max %.3f ms\n",
      pageMs[pageMs.size() / 2], pageMs[pageMs.size() * 99 / 100], pageMs.back());
  std::printf(
      "collection run of %d pages, %d rows, fastest of %d: with the store %.3f s, without "
      "%.3f s, ratio %.3f; median ratio of %d interleaved pairs %.3f (goal <= 1.10)\n",
      pages, rows, kPairs, fastestWith, fastestWithout, fastestWith / fastestWithout, kPairs,
      Median(ratios));
  sandbox.Stop();
  return 0;
}
