// Continuing a run of 100,000 kept rows in the main window (offscreen): from the user's "是"
// to the view showing every row: the run read from the store, its rows put into the list
// (one delete, one batch) and the list's model refreshed. Median of 5; goal under 1 s.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "qt/main_window.h"
#include "qt/result_list_model.h"
#include "store/run_restore.h"
#include "store/run_store.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;
constexpr int kPerPage = 40;

// A store holding one unfinished run of kRows rows shaped like the platform's items.
void FillStore(const std::filesystem::path& file) {
  store::RunStore runStore(file);
  const long long run = runStore.BeginRun(
      {{"keywords", text::Utf8ToCp936("连衣裙")}, {"pages", "2500"}, {"filterKeywords", ""}},
      false);
  const std::string title = text::Utf8ToCp936("夏季新款连衣裙女装大码显瘦气质长裙子 官方直营");
  for (int page = 0; page < kRows / kPerPage; ++page) {
    state::KeptPage kept;
    kept.keyword = 1;
    kept.page = page + 1;
    kept.lastPage = kRows / kPerPage + 1;
    for (int i = 0; i < kPerPage; ++i) {
      const std::string id = std::to_string(520000000000LL + page * kPerPage + i);
      kept.answerJson += "{\"auctionId\":" + id + ",\"title\":\"" + title + "\"";
      kept.answerJson.append(900, ' ');
      kept.answerJson += "},";
      kept.rows.push_back(
          {id, i,
           state::JoinCells({"", title + id, "1234", "5678.90", "129.00", "25.80", "20",
                             "http://item.sandbox.localhost/item.htm?id=" + id})});
    }
    runStore.KeepPage(run, kept, static_cast<long long>(page) * kPerPage);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  testing::TempDir dir;
  const auto file = dir.Path() / "data" / "corvane.db";
  FillStore(file);
  std::vector<double> totalMs, loadMs;
  for (int round = 0; round < 5; ++round) {
    state::Configuration configuration;
    configuration.programDirectory = dir.Path();
    state::SharedState state(configuration);
    state::MainForm form;
    qt::MainWindow window(state, form);
    QApplication::processEvents();
    store::RunStore runStore(file);
    const auto began = Clock::now();
    const store::StoredRun stored = runStore.LoadRun(runStore.LatestRun()->id);
    const auto loaded = Clock::now();
    store::RestoreRun(stored, state, form);
    while (window.ResultModel()->rowCount() != kRows) QApplication::processEvents();
    const auto shown = Clock::now();
    totalMs.push_back(std::chrono::duration<double, std::milli>(shown - began).count());
    loadMs.push_back(std::chrono::duration<double, std::milli>(loaded - began).count());
  }
  std::sort(totalMs.begin(), totalMs.end());
  std::sort(loadMs.begin(), loadMs.end());
  std::printf(
      "continuing a run of %d rows into the window: median %.1f ms (goal < 1000 ms), "
      "of which reading the store %.1f ms\n",
      kRows, totalMs[2], loadMs[2]);
  return 0;
}
