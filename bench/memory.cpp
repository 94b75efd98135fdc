// Memory of a headless collection of 100,000 rows: the process's peak resident size and the
// bytes it holds per collected row; and whether a page costs more once the list is long (the
// median time of the last 100 pages over the first 100). The answers come from a scripted platform
// inside the process (40 distinct items a page, shaped and sized as the real service's), so the
// figure is the program's own, with no sandbox catalogue in it.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/collection_run.h"
#include "process_memory.h"
#include "support/answer_builder.h"
#include "support/scripted_transport.h"

namespace {

using namespace corvane;
using bench::StatusBytes;

constexpr int kRows = 100000;
constexpr int kPerPage = 40;

std::string QueryValue(const std::string& url, const std::string& key) {
  const auto start = url.find("&" + key + "=");
  if (start == std::string::npos) return {};
  const auto begin = start + key.size() + 2;
  return url.substr(begin, url.find('&', begin) - begin);
}

// One headless run of 100,000 rows; the times at which the pages were requested (and the end).
std::vector<std::chrono::steady_clock::time_point> Run(bool reportMemory) {
  const int pages = kRows / kPerPage;
  std::vector<std::chrono::steady_clock::time_point> requested;  // the worker's only
  requested.reserve(pages + 1);
  auto transport = std::make_shared<testing::ScriptedTransport>([&requested](const auto& request) {
    requested.push_back(std::chrono::steady_clock::now());
    const int page = std::stoi(QueryValue(request.url, "toPage"));
    return testing::ScriptedAnswer{
        testing::AnswerJson(testing::DistinctItems(kPerPage, (page - 1) * kPerPage),
                            std::to_string(kRows / kPerPage)),
        ""};
  });
  state::Configuration configuration;
  configuration.programDirectory = std::filesystem::temp_directory_path();
  state::SharedState state(configuration, transport);
  state::MainForm form;
  form.编辑框_过滤关键词.SetText("");
  form.编辑框_关键词.SetText("memory");
  form.编辑框_页数.SetText(std::to_string(pages));

  const long before = StatusBytes("VmRSS:");
  engine::StartCollection(state, form);
  engine::JoinCollection(state);
  requested.push_back(std::chrono::steady_clock::now());
  if (!reportMemory) return requested;
  const int rows = form.超级列表框_采集宝贝.RowCount();
  const long peak = StatusBytes("VmHWM:");
  const long after = StatusBytes("VmRSS:");
  std::printf("headless run: %d pages, %d rows\n", pages, rows);
  std::printf("peak RSS of the process: %.1f MB (goal <= 150 MB at 100,000 rows)\n", peak / 1e6);
  std::printf("held after the run: %.0f bytes per row (RSS %.1f MB -> %.1f MB; goal <= 1024)\n",
              static_cast<double>(after - before) / rows, before / 1e6, after / 1e6);
  std::printf("peak over the start: %.0f bytes per row\n",
              static_cast<double>(peak - before) / rows);
  return requested;
}

// The median time of the 100 pages from `from` on, steadier than the mean on a busy machine.
double MedianPageMs(const std::vector<std::chrono::steady_clock::time_point>& requested,
                    std::size_t from) {
  std::vector<double> times;
  for (std::size_t i = from; i < from + 100; ++i) {
    times.push_back(
        std::chrono::duration<double, std::milli>(requested[i + 1] - requested[i]).count());
  }
  std::nth_element(times.begin(), times.begin() + 50, times.end());
  return times[50];
}

}  // namespace

// The memory figures come from the first run. The page times are the least of three runs' medians
// for the first and for the last 100 pages: a shared machine only ever makes a page slower.
int main() {
  double first = 1e9, last = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto requested = Run(run == 0);
    first = std::min(first, MedianPageMs(requested, 0));
    last = std::min(last, MedianPageMs(requested, requested.size() - 101));
  }
  std::printf(
      "page time (median, least of 3 runs), first 100 pages: %.3f ms, last 100 pages: %.3f ms; "
      "last / first = %.2f (goal <= 1.3)\n",
      first, last, last / first);
  return 0;
}
