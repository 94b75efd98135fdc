// The 推广 menu and the ad-zone dialog, driven offscreen against the sandbox: the publisher's
// ad zones listed and a new one made, the collected rows converted into the new columns as
// the answers come, the texts copied from the list's menu and exported, and nothing converted
// without an ad zone or while a run goes.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <atomic>

#include "engine/collection_run.h"
#include "engine/result_rows.h"
#include "platform/files.h"
#include "promote/promotion_cells.h"
#include "qt/ad_zone_dialog.h"
#include "qt/promote_menu.h"
#include "qt/result_list_header.h"
#include "qt/result_list_menu.h"
#include "support/scripted_transport.h"
#include "text/charset.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

using text::T;

// The ad zones of the sandbox's signed-in user ("corvane").
const promote::Pid kSandboxPid{"805640888", "9718417", "179533999"};

class PromoteMenuTest : public WindowTest {
 protected:
  void SetUp() override { OpenWindow(/*withSandbox=*/true); }

  // Runs one page of a keyword in the window.
  void Collect() {
    form_->编辑框_关键词.SetText(T("连衣裙"));
    form_->编辑框_页数.SetText("1");
    form_->编辑框_过滤关键词.SetText("");
    QTest::mouseClick(Find<QPushButton>("按钮_开始采集"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RunEnded() && form_->超级列表框_采集宝贝.RowCount() > 0; }, kWaitMs));
  }
};

TEST_F(PromoteMenuTest, TheAdZoneDialogListsCreatesAndShowsThePid) {
  promote::PromotionClient client(state_->webClient, state_->configuration.publisherHost,
                                  {state_->sessionCookies, state_->sessionToken});
  qt::AdZoneDialog dialog(client, std::nullopt, window_.get());
  dialog.show();
  auto* list = dialog.findChild<QListWidget*>(Q("列表_推广位"));
  auto* pid = dialog.findChild<QLabel*>(Q("标签_PID"));
  ASSERT_TRUE(list && pid);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 2; }, kWaitMs));
  // The first ad zone is chosen until another is.
  ASSERT_TRUE(dialog.Chosen());
  EXPECT_EQ(dialog.Chosen()->siteId, kSandboxPid.siteId);
  list->setCurrentRow(1);
  EXPECT_EQ(dialog.Chosen(), kSandboxPid);
  EXPECT_EQ(pid->text(), Q("PID：mm_805640888_9718417_179533999"));

  // A new ad zone with a typed name is listed and chosen.
  dialog.findChild<QLineEdit*>(Q("编辑框_新推广位"))->setText(Q("直播间"));
  QTest::mouseClick(dialog.findChild<QPushButton*>(Q("按钮_新建推广位")), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 3 && !dialog.Busy(); }, kWaitMs));
  EXPECT_TRUE(list->item(2)->text().endsWith(Q("直播间")));
  EXPECT_EQ(list->currentRow(), 2);
  ASSERT_TRUE(dialog.Chosen());
  EXPECT_NE(*dialog.Chosen(), kSandboxPid);
  EXPECT_TRUE(pid->text().startsWith(Q("PID：mm_805640888_9718417_")));
}

// With two sites, a new ad zone goes into the site of the ad zone selected; Enter in the name
// box creates it rather than closing the dialog.
TEST_F(PromoteMenuTest, ANewAdZoneGoesIntoTheSelectedOnesSite) {
  std::atomic<bool> made{false};
  auto transport = std::make_shared<testing::ScriptedTransport>(
      [&made](const testing::ScriptedRequest& request) {
        const std::string tail = R"(},"info":{"message":null,"ok":true},"ok":true})";
        testing::ScriptedAnswer answer;
        if (request.url.find("selfAdzoneCreate") != std::string::npos) {
          made = true;
          answer.body = R"({"data":{"siteId":22,"adzoneId":300)" + tail;
          return answer;
        }
        answer.body = R"({"data":{"otherList":[{"memberid":1,"siteid":11,"name":"web","gcid":8},)"
                      R"({"memberid":1,"siteid":22,"name":"app","gcid":7}],)"
                      R"("otherAdzones":[{"id":11,"sub":[{"id":100,"name":"a"}]},)"
                      R"({"id":22,"sub":[{"id":200,"name":"b"})" +
                      std::string(made ? R"(,{"id":300,"name":"c"})" : "") + "]}]" + tail;
        return answer;
      });
  const web::WebClient web(transport);
  promote::PromotionClient client(web, "pub.example.com", {"cookie2=c; _tb_token_=t", "t"});
  qt::AdZoneDialog dialog(client, std::nullopt, window_.get());
  dialog.show();
  auto* list = dialog.findChild<QListWidget*>(Q("列表_推广位"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 2 && !dialog.Busy(); }, kWaitMs));
  list->setCurrentRow(1);
  auto* name = dialog.findChild<QLineEdit*>(Q("编辑框_新推广位"));
  name->setText(Q("c"));
  name->setFocus();
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 3 && !dialog.Busy(); }, kWaitMs));
  EXPECT_EQ(dialog.Chosen(), (promote::Pid{"1", "22", "300"}));
  std::string posted;
  for (const testing::ScriptedRequest& request : transport->Requests()) {
    if (request.method == "POST") posted = request.body;
  }
  EXPECT_NE(posted.find("&gcid=7&siteid=22&"), std::string::npos) << posted;
}

TEST_F(PromoteMenuTest, ConversionFillsTheRowsAndTheirTexts) {
  qt::PromoteMenu& menu = window_->Promote();
  Collect();
  // No ad zone chosen yet: nothing to convert with.
  EXPECT_FALSE(menu.Convert()->isEnabled());
  menu.SetChosenPid(kSandboxPid);
  ASSERT_TRUE(menu.Convert()->isEnabled());

  // The new columns are shown from the header's menu, as a user would.
  auto* view = window_->ResultView();
  view->setColumnHidden(state::kColumnPromotionLink, false);
  view->setColumnHidden(state::kColumnTaoToken, false);
  menu.Convert()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.Converting(); }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.Convert()->isEnabled(); }, kWaitMs));
  // The end text reaches the status bar by a refresh of its own.
  EXPECT_TRUE(QTest::qWaitFor([&] { return StatusPart(0).startsWith(Q("推广链接生成完成：成功")); },
                              kWaitMs))
      << StatusPart(0).toStdString();

  // The cells the view shows, as the answers filled them.
  const int rows = view->model()->rowCount();
  int converted = 0;
  int firstConverted = -1;
  for (int row = 0; row < rows; ++row) {
    const QString link = view->model()->index(row, state::kColumnPromotionLink).data().toString();
    if (link.isEmpty()) continue;
    if (firstConverted < 0) firstConverted = row;
    ++converted;
    EXPECT_TRUE(link.startsWith(Q("https://s.click.sandbox.localhost/")));
    EXPECT_TRUE(
        view->model()->index(row, state::kColumnTaoToken).data().toString().startsWith(Q("￥")));
  }
  EXPECT_GT(converted, rows / 2);
  ASSERT_GE(firstConverted, 0);

  // 复制推广文案 copies the selected row's text; 导出推广文案 holds every converted row's.
  view->selectRow(firstConverted);
  QGuiApplication::clipboard()->clear();
  menu.CopyTexts()->trigger();
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith(
      view->model()->index(firstConverted, state::kColumnTitle).data().toString() + Q("\r\n")))
      << copied.toStdString();
  EXPECT_TRUE(copied.contains(
      view->model()->index(firstConverted, state::kColumnPromotionLink).data().toString()));
  const QString exported = QString::fromStdString(menu.ExportText());
  EXPECT_EQ(exported.count(Q("【下单链接】")), converted);

  // 导出推广文案… writes them through its save dialog, opened in the program's folder, and
  // says how many; a cancel writes nothing, and a file that cannot be written is named so.
  std::filesystem::path shownIn;
  std::optional<std::filesystem::path> answer = dir_.Path() / "texts.txt";
  menu.TextsDialog().SetShower([&](const ui::FileDialog& shown) {
    shownIn = shown.InitialFolder();
    return answer;
  });
  QAction* exportTexts = window_->findChild<QAction*>(Q("导出推广文案…"));
  ASSERT_NE(exportTexts, nullptr);
  exportTexts->trigger();
  EXPECT_EQ(shownIn, dir_.Path());
  EXPECT_EQ(platform::ReadWholeFile(dir_.Path() / "texts.txt"), menu.ExportText());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return StatusPart(0) == Q("导出推广文案完成：%1件宝贝").arg(converted); }, kWaitMs))
      << StatusPart(0).toStdString();
  answer = std::nullopt;
  form_->状态条1.SetStatusText(state::kStatusTask, "");
  exportTexts->trigger();
  EXPECT_EQ(form_->状态条1.PartText(state::kStatusTask), "");
  answer = dir_.Path() / "no such folder" / "texts.txt";
  exportTexts->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return StatusPart(0) == Q("导出推广文案失败！"); }, kWaitMs))
      << StatusPart(0).toStdString();
  EXPECT_FALSE(std::filesystem::exists(answer->parent_path()));
}

// The list's 生成推广链接 converts the row the user sees selected, in a sorted view too.
TEST_F(PromoteMenuTest, TheListsMenuConvertsTheSelectedRow) {
  qt::PromoteMenu& menu = window_->Promote();
  Collect();
  menu.SetChosenPid(kSandboxPid);
  auto* view = window_->ResultView();
  window_->ResultHeader()->SortBy(state::kColumnTitle);
  view->selectRow(3);
  const QString title = view->model()->index(3, state::kColumnTitle).data().toString();
  menu.ConvertSelected()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.Converting(); }, kWaitMs));
  const ui::ReportList& list = form_->超级列表框_采集宝贝;
  int converted = 0;
  for (int row = 0; row < list.RowCount(); ++row) {
    if (list.Cell(row, state::kColumnPromotionLink).empty()) continue;
    ++converted;
    EXPECT_EQ(qt::FromCp936(list.Cell(row, state::kColumnTitle)), title);
  }
  // Exactly that one row was asked for: converted, or named as without a link.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return StatusPart(0).startsWith(Q("推广链接生成完成")); }, kWaitMs));
  const QString status = StatusPart(0);
  if (converted == 1) {
    EXPECT_EQ(status, Q("推广链接生成完成：成功1件！"));
  } else {
    EXPECT_EQ(status, Q("推广链接生成完成：成功0件，无推广链接1件！"));
  }
}

// Nor are the ad zones asked for: the program's session is the running worker's.
TEST_F(PromoteMenuTest, NothingIsConvertedWhileARunGoes) {
  qt::PromoteMenu& menu = window_->Promote();
  menu.SetChosenPid(kSandboxPid);
  ASSERT_TRUE(menu.Convert()->isEnabled());
  ASSERT_TRUE(menu.AdZone()->isEnabled());
  form_->按钮_开始采集.SetEnabled(false);  // as a run does
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.Convert()->isEnabled(); }, kWaitMs));
  EXPECT_FALSE(menu.AdZone()->isEnabled());
  form_->按钮_开始采集.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.Convert()->isEnabled(); }, kWaitMs));
  EXPECT_TRUE(menu.AdZone()->isEnabled());
}

// A collection started while a conversion goes owns the list and the status bar: the
// conversion stops there, asking for no more items, and the run ends as it would alone.
TEST_F(PromoteMenuTest, ACollectionThatStartsStopsAConversionStillGoing) {
  qt::PromoteMenu& menu = window_->Promote();
  Collect();
  const int rows = form_->超级列表框_采集宝贝.RowCount();
  ASSERT_GT(rows, 10);
  // Paced, so that the conversion is still going when the collection starts.
  state::RunSettings settings = state_->CurrentRunSettings();
  settings.requestInterval = std::chrono::milliseconds(200);
  state_->SetRunSettings(settings);
  menu.SetChosenPid(kSandboxPid);
  const std::uint64_t before = sandbox_->PromotionRequestCount();
  menu.Convert()->trigger();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return sandbox_->PromotionRequestCount() >= before + 2; }, kWaitMs));
  QTest::mouseClick(Find<QPushButton>("按钮_开始采集"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.Converting(); }, kWaitMs));
  EXPECT_LT(sandbox_->PromotionRequestCount() - before, static_cast<std::uint64_t>(rows));
  ASSERT_TRUE(QTest::qWaitFor([&] { return RunEnded(); }, kWaitMs));
  EXPECT_EQ(form_->超级列表框_采集宝贝.RowCount(), rows);
  EXPECT_TRUE(QTest::qWaitFor([&] { return StatusPart(0) == Q("全部关键词采集完成！"); }, kWaitMs))
      << StatusPart(0).toStdString();
}

// 推广位… after a stopped run: the stop of the collection is not the dialog's, and the
// publisher's ad zones are listed; the one chosen there is the menu's.
TEST_F(PromoteMenuTest, TheAdZonesAreListedAfterAStoppedRun) {
  engine::StopCollection(*state_);  // leaves the collection's stop set until the next run
  int listed = -1;
  QTimer::singleShot(0, [&] {
    qt::AdZoneDialog* dialog = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          dialog = qobject_cast<qt::AdZoneDialog*>(QApplication::activeModalWidget());
          return dialog != nullptr;
        },
        kWaitMs);
    if (!dialog) return;
    auto* list = dialog->findChild<QListWidget*>();
    (void)QTest::qWaitFor([&] { return !dialog->Busy() && list->count() > 0; }, kWaitMs);
    listed = list->count();
    list->setCurrentRow(1);
    dialog->accept();
  });
  window_->Promote().AdZone()->trigger();
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(window_->Promote().ChosenPid(), kSandboxPid);
}

}  // namespace
}  // namespace corvane::testing
