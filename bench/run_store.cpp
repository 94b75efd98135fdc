// What the run store costs a run: the same collection of about 100,000 rows (every page of
// some 300 keywords) against the in-process sandbox, with the store (one transaction per
// 40-row page, in a fresh file) and without, alternately three times each; the fastest of
// each are compared. Also how long a page
// waits from its hand-over to the store until it is kept and its rows are shown.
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

// Times each page from its hand-over to the recorder until its rows are shown (kept first).
class TimedRecorder : public store::StoreRecorder {
 public:
  using StoreRecorder::StoreRecorder;
  void PageKept(state::KeptPage page, Show show) override {
    const auto began = Clock::now();
    StoreRecorder::PageKept(
        std::move(page), [this, began, show = std::move(show)](const state::KeptPage& kept) {
          show(kept);
          pageMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        });
  }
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
  std::vector<double> with, without, pageMs, cpuWith, cpuWithout;
  int rows = 0, pages = 0;
  for (int round = 0; round < 6; ++round) {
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
      pageMs.insert(pageMs.end(), recorder->pageMs.begin(), recorder->pageMs.end());
    }
  }
  const double fastestWith = *std::min_element(with.begin(), with.end());
  const double fastestWithout = *std::min_element(without.begin(), without.end());
  std::sort(pageMs.begin(), pageMs.end());
  const double leastCpuWith = *std::min_element(cpuWith.begin(), cpuWith.end());
  const double leastCpuWithout = *std::min_element(cpuWithout.begin(), cpuWithout.end());
  std::printf(
      "process CPU (sandbox included), least of 3: with the store %.3f s, without %.3f s, "
      "ratio %.3f\n",
      leastCpuWith, leastCpuWithout, leastCpuWith / leastCpuWithout);
  std::printf(
      "collection run of %d pages, %d rows, fastest of 3: with the store %.3f s, "
      "without %.3f s, ratio %.3f (goal <= 1.10)\n",
      pages, rows, fastestWith, fastestWithout, fastestWith / fastestWithout);
  std::printf(
      "page kept and shown, from its hand-over: median %.3f ms, 99th percentile %.3f ms, "
      "max %.3f ms\n",
      pageMs[pageMs.size() / 2], pageMs[pageMs.size() * 99 / 100], pageMs.back());
  sandbox.Stop();
  return 0;
}
