// corvane-promote-screenshot WINDOW.png ADZONES.png: on the in-process sandbox, collects one page
// of items with a coupon, converts them with the publisher's ad zone and renders the main
// window with the coupon and promotion columns shown (some of the first ones hidden to make
// room), and the dialog of 推广位… with the publisher's ad zones. scripts/screenshots runs it
// offscreen.
#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QTableView>
#include <iostream>

#include "engine/collection_run.h"
#include "platform/files.h"
#include "promote/pid.h"
#include "qt/ad_zone_dialog.h"
#include "qt/main_window.h"
#include "qt/promote_menu.h"
#include "qt/result_list_model.h"
#include "qt/translations.h"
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
      screenshots::Pictures(2, "usage: corvane-promote-screenshot WINDOW.png ADZONES.png");
  if (!pictures) return 2;
  qt::InstallQtTranslations();

  screenshots::SignedInSandbox run("corvane-promote-screenshot");
  if (!run.state) return 1;
  state::SharedState& state = *run.state;
  const state::Configuration& configuration = run.configuration;

  state::MainForm form;
  qt::MainWindow window(state, form);
  form.编辑框_关键词.SetText(text::T("连衣裙"));
  form.编辑框_页数.SetText("1");
  form.searchCouponsOnly = true;
  form.按钮_开始采集.Click();
  if (!SettleUntil([&] { return state.LastRunReport().finished; }, 60000)) {
    std::cerr << "corvane-promote-screenshot: the run did not finish\n";
    return 1;
  }
  engine::JoinCollection(state);

  // The ad zone the sandbox's publisher has: the first one the dialog lists.
  promote::PromotionClient client(state.webClient, configuration.publisherHost,
                                  {state.sessionCookies, state.sessionToken});
  qt::AdZoneDialog dialog(client, std::nullopt, &window);
  dialog.show();
  auto* list = dialog.findChild<QListWidget*>(QStringLiteral("列表_推广位"));
  if (!SettleUntil([&] { return list->count() > 0 && !dialog.Busy(); }, 60000) ||
      !dialog.Chosen()) {
    std::cerr << "corvane-promote-screenshot: the ad zones were not listed\n";
    return 1;
  }
  Settle(300);
  if (!screenshots::SavePicture(dialog.grab(), pictures->at(1), "corvane-promote-screenshot")) {
    return 1;
  }
  qt::PromoteMenu& menu = window.Promote();
  menu.SetChosenPid(*dialog.Chosen());
  dialog.close();

  QTableView* view = window.ResultView();
  for (const char* key : {"promotionCount30Day", "paidCommission30Day", "commissionRate", "link"}) {
    view->setColumnHidden(state::FindResultColumn(key), true);
  }
  for (const char* key : {"couponAmount", "couponInfo", "promotionLink", "taoToken"}) {
    view->setColumnHidden(state::FindResultColumn(key), false);
  }
  menu.ConvertAll();
  if (!SettleUntil([&] { return !menu.Converting(); }, 60000)) {
    std::cerr << "corvane-promote-screenshot: the conversion did not finish\n";
    return 1;
  }
  Settle(300);
  view->scrollToTop();
  Settle(100);
  if (!screenshots::SavePicture(window.grab(), pictures->at(0), "corvane-promote-screenshot")) {
    return 1;
  }
  std::cout << "corvane-promote-screenshot: " << window.ResultModel()->rowCount() << " rows, saved "
            << pictures->at(0).toStdString() << " and " << pictures->at(1).toStdString() << "\n";
  return 0;
}
