// The three buttons bound by FilterButtons, clicked as the window's user would.
#include "filters/filter_buttons.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "engine/result_rows.h"
#include "platform/files.h"
#include "sim/sandbox_server.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "text/charset.h"

namespace corvane::filters {
namespace {

using text::T;

TEST(FilterButtons, EachButtonDoesItsJobWhileBound) {
  testing::TempDir dir;
  sim::SandboxServer sandbox;
  sandbox.Start();
  state::Configuration configuration;
  configuration.programDirectory = dir.Path();
  configuration.filterListUrl = sandbox.FilterListUrl();
  state::MainForm form;
  state::SharedState state(configuration, nullptr);
  {
    std::lock_guard lock(state.resultsMutex);
    form.超级列表框_采集宝贝.ReplaceAllRows({{"1", T("二手手机"), "", "", "", "", "", "l1"},
                                             {"2", T("新手机"), "", "7.5", "", "1.5", "", "l2"},
                                             {"3", T("手机壳"), "", "2", "", "0.5", "", "l3"}});
    engine::SnapshotResultColumns(state.resultColumns, form.超级列表框_采集宝贝);
  }
  std::mutex mutex;
  std::deque<std::function<void()>> uiQueue;
  // The post function only queues tasks, so the test plays the UI thread and decides when the
  // fetched list is applied.
  auto buttons = std::make_unique<FilterButtons>(state, form, [&](std::function<void()> task) {
    std::lock_guard lock(mutex);
    uiQueue.push_back(std::move(task));
  });

  // The sandbox list starts with 二手, which the keyword filter below uses to drop row 1.
  ASSERT_TRUE(form.按钮_在线获取.Click());
  ASSERT_TRUE(testing::WaitUntil([&] {
    std::lock_guard lock(mutex);
    return !uiQueue.empty();
  }));
  uiQueue.front()();  // the UI thread takes the downloaded list
  EXPECT_EQ(form.编辑框_过滤关键词.Text().substr(0, 4), T("二手"));

  ASSERT_TRUE(form.按钮_关键词过滤.Click());
  EXPECT_EQ(form.超级列表框_采集宝贝.ColumnTexts(state::kColumnLink),
            (std::vector<std::string>{"l2", "l3"}));

  // Paid commission of at least 3 keeps row 2 (7.5) and drops row 3 (2); then commission of at
  // most 2 keeps row 2 (1.5).
  form.编辑框_佣金过滤3.SetText("3");  // paid commission at least 3
  ASSERT_TRUE(form.按钮_支出过滤.Click());
  EXPECT_EQ(form.状态条1.PartText(state::kStatusTask), T("支出过滤完成！"));
  form.编辑框_佣金过滤2.SetText("2");  // commission at most 2
  ASSERT_TRUE(form.按钮_佣金过滤.Click());
  EXPECT_EQ(form.状态条1.PartText(state::kStatusTask), T("佣金过滤完成！"));
  // The columns after the eighth were empty and stay so.
  ui::ReportList::Row kept{"1", T("新手机"), "", "7.5", "", "1.5", "", "l2"};
  kept.resize(state::kResultListColumnCount);
  EXPECT_EQ(form.超级列表框_采集宝贝.Rows(), std::vector<ui::ReportList::Row>{kept});

  // The dialog answers a name with no extension, so the export writes links.txt.
  form.通用对话框1.SetShower([&](const ui::FileDialog&) { return dir.Path() / "links"; });
  ASSERT_TRUE(form.按钮_导出网址.Click());
  EXPECT_EQ(platform::ReadWholeFile(dir.Path() / "links.txt"), "l2\r\n");

  // Destroying FilterButtons unbinds the filter buttons, and Click then reports that no handler
  // ran.
  buttons.reset();
  // No handler any more.
  EXPECT_FALSE(form.按钮_关键词过滤.Click());
  EXPECT_FALSE(form.按钮_佣金过滤.Click());
  EXPECT_FALSE(form.按钮_支出过滤.Click());
}

}  // namespace
}  // namespace corvane::filters
