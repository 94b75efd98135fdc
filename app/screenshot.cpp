// corvane-screenshot OUT.png: renders the main window after a collection run on the in-process
// sandbox (two keywords, two pages each) and saves it as a PNG. scripts/screenshots runs it
// offscreen.
#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <iostream>

#include "engine/collection_run.h"
#include "platform/files.h"
#include "qt/main_window.h"
#include "qt/result_list_model.h"
#include "screenshot_kit.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "text/charset.h"

int main(int argc, char* argv[]) {
  using namespace corvane;
  using screenshots::Settle;
  using screenshots::SettleUntil;
  QApplication app(argc, argv);
  const std::optional<QStringList> pictures =
      screenshots::Pictures(1, "usage: corvane-screenshot OUT.png");
  if (!pictures) return 2;

  screenshots::SignedInSandbox run("corvane-screenshot");
  if (!run.state) return 1;
  state::SharedState& state = *run.state;

  state::MainForm form;
  qt::MainWindow window(state, form);
  form.编辑框_关键词.SetText(text::T("连衣裙\r\nT恤"));
  form.编辑框_页数.SetText("2");
  form.按钮_开始采集.Click();

  // The run publishes its end after its end text, so the status bar then holds that text.
  const auto finished = [&] { return state.LastRunReport().finished; };
  SettleUntil(finished, 60000);
  engine::JoinCollection(state);
  // Views refresh a few dozen times a second: let the last refreshes land, then draw.
  Settle(300);
  if (!finished() || window.ResultModel()->rowCount() == 0) {
    std::cerr << "corvane-screenshot: the run did not finish with rows\n";
    return 1;
  }
  if (!screenshots::SavePicture(window.grab(), pictures->at(0), "corvane-screenshot")) return 1;
  std::cout << "corvane-screenshot: " << window.ResultModel()->rowCount() << " rows, saved "
            << pictures->at(0).toStdString() << "\n";
  return 0;
}
