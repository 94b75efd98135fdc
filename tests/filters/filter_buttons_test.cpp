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
  configuration.filterListHost = sandbox.FilterListHost();
  state::MainForm form;
  state::SharedState state(configuration, nullptr);
  {
    std::lock_guard lock(state.resultsMutex);
    form.超级列表框_采集宝贝.ReplaceAllRows({{"1", T("二手手机"), "", "", "", "", "", "l1"},
                                             {"2", T("新手机"), "", "", "", "", "", "l2"}});
    engine::SnapshotResultColumns(state.resultColumns, form.超级列表框_采集宝贝);
  }
  std::mutex mutex;
  std::deque<std::function<void()>> uiQueue;
  auto buttons = std::make_unique<FilterButtons>(state, form, [&](std::function<void()> task) {
    std::lock_guard lock(mutex);
    uiQueue.push_back(std::move(task));
  });

  ASSERT_TRUE(form.按钮_在线获取.Click());
  ASSERT_TRUE(testing::WaitUntil([&] {
    std::lock_guard lock(mutex);
    return !uiQueue.empty();
  }));
  uiQueue.front()();  // the UI thread takes the downloaded list
  EXPECT_EQ(form.编辑框_过滤关键词.Text().substr(0, 4), T("二手"));

  ASSERT_TRUE(form.按钮_关键词过滤.Click());
  EXPECT_EQ(form.超级列表框_采集宝贝.Rows(),
            (std::vector<ui::ReportList::Row>{{"1", T("新手机"), "", "", "", "", "", "l2"}}));

  form.通用对话框1.SetShower([&](const ui::FileDialog&) { return dir.Path() / "links"; });
  ASSERT_TRUE(form.按钮_导出网址.Click());
  EXPECT_EQ(platform::ReadWholeFile(dir.Path() / "links.txt"), "l2\r\n");

  buttons.reset();
  EXPECT_FALSE(form.按钮_关键词过滤.Click());  // no handler any more
}

}  // namespace
}  // namespace corvane::filters
