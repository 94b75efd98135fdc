// The keyword filter over 100,000 rows with 50 filter keywords, and the link export of
// 100,000 rows to a file: the median of several runs of each, in CPU time of the calling
// thread, which a busy machine disturbs far less than wall time (goal: at most 100 ms each).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/result_rows.h"
#include "export/link_export.h"
#include "filters/keyword_filter.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "text/charset.h"

namespace {

using namespace corvane;

// Seven runs give an odd count, so Median picks the middle one, the fourth of the sorted times.
constexpr int kRows = 100000;
constexpr int kRuns = 7;

// Titles as the platform writes them: about 30 Chinese characters with a few ASCII words.
std::string Title(int i) {
  static const char* words[] = {"2026新款", "夏季", "女装", "韩版", "修身",   "显瘦", "中长款",
                                "雪纺",     "碎花", "裙子", "纯棉", "宽松",   "短袖", "T恤",
                                "男士",     "休闲", "运动", "透气", "手机壳", "防摔"};
  std::string title;
  // Step 13 shares no factor with 20, so the ten words of one title are ten different ones; for i
  // = 1 the indices start 7, 0, 13, 6.
  for (int w = 0; w < 10; ++w) title += words[(i * 7 + w * 13) % 20];
  // The " No." suffix with the row number makes every title distinct.
  return text::T(title + " No." + std::to_string(i));
}

std::string FilterText() {
  static const char* keywords[] = {
      "二手", "高仿", "a货",    "清仓",   "尾货", "明星同款", "代购", "diy",  "瑕疵", "样品",
      "库存", "原单", "外贸",   "处理",   "特价", "包邮",     "批发", "定制", "秒杀", "福利",
      "赠品", "试用", "租赁",   "回收",   "维修", "配件",     "教程", "虚拟", "充值", "话费",
      "点卡", "会员", "激活码", "账号",   "代练", "代写",     "刷单", "兼职", "招聘", "转让",
      "求购", "抵用", "优惠券", "礼品卡", "No.1", "No.2",     "No.3", "No.4", "No.5", "No.6"};
  std::string text;
  // Separators go only between keywords, so the text neither starts nor ends with '|'.
  for (const char* keyword : keywords) text += (text.empty() ? "" : "|") + std::string(keyword);
  return text::T(text);
}

void Fill(state::SharedState& state, state::MainForm& form) {
  std::vector<ui::ReportList::Row> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    // Row numbers count from 1, and the id 520000000000 + i gives each row its own link; that
    // literal is too big for int, so the sum is done in a wider type.
    rows.push_back({std::to_string(i + 1), Title(i), "1200", "4560.50", "56.00", "3.08", "5.50",
                    "http://item.taobao.com/item.htm?id=" + std::to_string(520000000000 + i)});
  }
  // The list is replaced and its columns snapshotted under one lock, so state.resultColumns
  // matches the new rows.
  std::lock_guard lock(state.resultsMutex);
  form.超级列表框_采集宝贝.ReplaceAllRows(std::move(rows));
  engine::SnapshotResultColumns(state.resultColumns, form.超级列表框_采集宝贝);
}

double ThreadCpuMs() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // For example 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms.
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Taken by value, so sorting leaves the caller's vector alone; with seven values, index 3 is the
  // middle.
  return values[values.size() / 2];
}

}  // namespace

int main() {
  state::SharedState state({}, nullptr);
  state::MainForm form;
  form.编辑框_过滤关键词.SetText(FilterText());
  std::vector<double> filterMs, exportMs;
  int kept = 0;
  const auto file = std::filesystem::temp_directory_path() / "corvane-bench-links.txt";
  for (int run = 0; run < kRuns; ++run) {
    // Refilled outside the timed span, so each filter run starts from all kRows rows.
    Fill(state, form);
    double began = ThreadCpuMs();
    filters::FilterByKeywords(state, form);
    filterMs.push_back(ThreadCpuMs() - began);
    // Overwritten on every run; the printed count is the last run's.
    kept = form.超级列表框_采集宝贝.RowCount();

    // Refilled again because the filter may have removed rows; the export then writes all kRows.
    Fill(state, form);
    began = ThreadCpuMs();
    exports::WriteLinkExport(file, form.超级列表框_采集宝贝);
    exportMs.push_back(ThreadCpuMs() - began);
  }
  std::printf(
      "keyword filter: %d rows, 50 keywords, %d rows kept: median %.1f ms (goal <= 100 ms)\n",
      kRows, kept, Median(filterMs));
  // The size is that of the last run's export file, in millions of bytes.
  std::printf("link export: %d rows, %.1f MB: median %.1f ms (goal <= 100 ms)\n", kRows,
              std::filesystem::file_size(file) / 1e6, Median(exportMs));
  std::filesystem::remove(file);
  return 0;
}
