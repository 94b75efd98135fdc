#include "qt/promote_menu.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "promote/promotion_cells.h"
#include "qt/ad_zone_dialog.h"
#include "qt/control_bindings.h"
#include "qt/qt_text.h"
#include "qt/result_list_menu.h"
#include "qt/run_pause_window.h"
#include "qt/save_dialog.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::qt {

using text::T;

namespace {

QAction* AddAction(QMenu* menu, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(caption);
  return action;
}

}  // namespace

PromoteMenu::PromoteMenu(QMenuBar& bar, state::SharedState& state, state::MainForm& form,
                         ResultListMenu& listMenu)
    : QObject(&bar),
      state_(state),
      form_(form),
      listMenu_(listMenu),
      templateUtf8_(exports::DefaultPromotionTemplate()),
      webClient_(state.webClient.WithLimits(
          {&stopSignal_, std::chrono::seconds(60), state.configuration.maxAnswerBytes})) {
  setObjectName(QStringLiteral("PromoteMenu"));
  menu_ = bar.addMenu(QStringLiteral("推广"));
  menu_->setObjectName(QStringLiteral("菜单_推广"));
  adZone_ = AddAction(menu_, QStringLiteral("推广位…"));
  menu_->addSeparator();
  convert_ = AddAction(menu_, QStringLiteral("生成推广链接"));
  stop_ = AddAction(menu_, QStringLiteral("停止生成"));
  menu_->addSeparator();
  export_ = AddAction(menu_, QStringLiteral("导出推广文案…"));
  template_ = AddAction(menu_, QStringLiteral("推广文案模板…"));
  // In the list's menu, with the row's other actions (after 复制标题).
  QMenu* const rowMenu = listMenu.Menu();
  convertSelected_ = new QAction(QStringLiteral("生成推广链接"), rowMenu);
  convertSelected_->setObjectName(convertSelected_->text());
  copyTexts_ = new QAction(QStringLiteral("复制推广文案"), rowMenu);
  copyTexts_->setObjectName(copyTexts_->text());
  const QList<QAction*> listActions = rowMenu->actions();
  QAction* before = nullptr;
  for (int i = 0; i + 1 < listActions.size(); ++i) {
    if (listActions[i]->objectName() == QStringLiteral("复制标题")) before = listActions[i + 1];
  }
  rowMenu->insertActions(before, {convertSelected_, copyTexts_});

  connect(adZone_, &QAction::triggered, this, &PromoteMenu::ChooseAdZone);
  connect(convert_, &QAction::triggered, this, &PromoteMenu::ConvertAll);
  connect(stop_, &QAction::triggered, this, [this] { stopSignal_.Set(); });
  connect(export_, &QAction::triggered, this, &PromoteMenu::ExportTexts);
  connect(template_, &QAction::triggered, this, &PromoteMenu::EditTemplate);
  connect(convertSelected_, &QAction::triggered, this, [this] {
    if (const int row = listMenu_.SelectedRow(); row >= 0) ConvertRows({row});
  });
  connect(copyTexts_, &QAction::triggered, this, [this] {
    const int row = listMenu_.SelectedRow();
    if (row < 0) return;
    // A row not converted yet has no text: the clipboard keeps what it held.
    const std::string text =
        exports::PromotionTexts(templateUtf8_, form_.超级列表框_采集宝贝, {row});
    if (!text.empty()) QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  });

  BindSaveDialog(textsDialog_, bar.window());

  // Nothing is converted while a collection runs (the start button is disabled then), and a
  // collection that starts owns the list, the status bar, the pause and the program's session:
  // a conversion still going (or waiting for a person) stops there.
  auto* binding = new ModelBinding(this, [this] {
    if (!form_.按钮_开始采集.IsEnabled() && Converting()) stopSignal_.Set();
    UpdateActions();
  });
  binding->Keep(form_.按钮_开始采集.Changed().Subscribe(
      [binding](const ui::ControlChanged&) { binding->Post(); }));
  UpdateActions();
}

PromoteMenu::~PromoteMenu() {
  textsDialog_.SetShower(nullptr);
  stopSignal_.Set();
  if (worker_.joinable()) worker_.join();
}

void PromoteMenu::SetPauseWindow(RunPauseWindow* window) {
  pauseWindow_ = window;
}

void PromoteMenu::SetChosenPid(promote::Pid pid) {
  if (pid_ == pid) return;
  pid_ = std::move(pid);
  UpdateActions();
  Q_EMIT PidChosen();
}

void PromoteMenu::UpdateActions() {
  const bool idle = form_.按钮_开始采集.IsEnabled();
  convert_->setEnabled(idle && pid_ && !Converting());
  convertSelected_->setEnabled(convert_->isEnabled());
  stop_->setEnabled(Converting());
  // The ad zones are asked for with the program's session, which a running collection's
  // worker owns.
  adZone_->setEnabled(idle && !Converting());
}

void PromoteMenu::ChooseAdZone() {
  if (!form_.按钮_开始采集.IsEnabled() || Converting()) return;
  // The dialog's requests have a stop of their own: the collection's is left set by a stopped
  // run, and closing the dialog cuts a request still under way.
  platform::StopSignal stop;
  const web::WebClient webClient = state_.webClient.WithLimits(
      {&stop, std::chrono::seconds(60), state_.configuration.maxAnswerBytes});
  promote::PromotionClient client(webClient, state_.configuration.publisherHost,
                                  {state_.sessionCookies, state_.sessionToken});
  AdZoneDialog dialog(client, pid_,
                      menu_->parentWidget() ? menu_->parentWidget()->window() : nullptr);
  connect(&dialog, &QDialog::finished, &dialog, [&stop] { stop.Set(); });
  if (dialog.exec() == QDialog::Accepted && dialog.Chosen()) SetChosenPid(*dialog.Chosen());
}

void PromoteMenu::ConvertRows(const std::vector<int>& rows) {
  if (!pid_ || Converting() || !form_.按钮_开始采集.IsEnabled()) return;
  if (worker_.joinable()) worker_.join();
  stopSignal_.Clear();
  const std::vector<std::string> ids = promote::ItemIdsOfRows(state_, form_, rows);
  client_ = std::make_unique<promote::PromotionClient>(
      webClient_, state_.configuration.publisherHost,
      state::Session{state_.sessionCookies, state_.sessionToken});
  promote::ConversionRunOptions options;
  options.settings = state_.CurrentRunSettings();
  const std::size_t total = ids.size();
  options.onResult = [this, total](std::size_t index, const promote::ConversionResult& result) {
    if (result.outcome == promote::ConversionOutcome::kConverted ||
        result.outcome == promote::ConversionOutcome::kAlreadyConverted) {
      promote::FillPromotionCells(state_, form_, result.itemId, result.links);
    }
    form_.状态条1.SetStatusText(state::kStatusTask,
                                T("正在生成推广链接：") +
                                    text::NumberText(static_cast<long long>(index + 1)) + "/" +
                                    text::NumberText(static_cast<long long>(total)));
  };
  if (pauseWindow_) {
    options.awaitPerson = [this](state::AnswerKind cause, const std::string& checkUrl) {
      return AwaitPerson(cause, checkUrl);
    };
  }
  finished_ = false;
  sessionRenewed_ = false;
  form_.状态条1.SetStatusText(state::kStatusTask, T("正在生成推广链接......"));
  worker_ = std::thread([this, ids, pid = *pid_, options] {
    const promote::ConversionReport report =
        promote::ConvertItems(*client_, pid, ids, memo_, stopSignal_, options);
    form_.状态条1.SetStatusText(state::kStatusTask, promote::ConversionEndText(report));
    finished_ = true;
    // The menu joins this thread before it goes, so the queued call finds it.
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
  });
  UpdateActions();
}

std::optional<state::Session> PromoteMenu::AwaitPerson(state::AnswerKind cause,
                                                       const std::string& checkUrl) {
  // A collection started meanwhile owns the pause and the program's session: the conversion
  // ends here, naming the cause. One that starts while it waits stops it (the start button's
  // binding: the conversion counts as going until this thread has ended).
  if (!form_.按钮_开始采集.IsEnabled()) return std::nullopt;
  const std::string progress = form_.状态条1.PartText(state::kStatusTask);
  std::optional<state::Session> session = state_.runPause.Pause(stopSignal_, [&] {
    form_.状态条1.SetStatusText(state::kStatusTask,
                                cause == state::AnswerKind::kSignedOut
                                    ? T("登录已失效，推广链接生成已暂停，请重新登录")
                                    : T("平台要求验证，推广链接生成已暂停，请完成验证"));
    // The conversion's own session (its answers may have renewed cookies) goes into the
    // browser, so the check is passed for it.
    QMetaObject::invokeMethod(
        this,
        [this, cause, checkUrl, cookies = client_->Session().cookies] {
          if (pauseWindow_ && Converting()) {
            pauseWindow_->AwaitPerson(cause, checkUrl, cookies, [this] { stopSignal_.Set(); });
          }
        },
        Qt::QueuedConnection);
  });
  if (!session) return std::nullopt;
  sessionRenewed_ = true;
  form_.状态条1.SetStatusText(state::kStatusTask, progress);
  return session;
}

void PromoteMenu::Finish() {
  if (worker_.joinable()) worker_.join();
  if (pauseWindow_) pauseWindow_->PauseEnded();
  // A session a person renewed is the program's from now on: the next run goes on with it
  // (unless a run started meanwhile, whose worker owns the session).
  if (std::exchange(sessionRenewed_, false) && form_.按钮_开始采集.IsEnabled()) {
    state_.sessionCookies = client_->Session().cookies;
    state_.sessionToken = client_->Session().token;
  }
  UpdateActions();
}

std::string PromoteMenu::ExportText() const {
  return exports::PromotionTexts(templateUtf8_, form_.超级列表框_采集宝贝);
}

void PromoteMenu::ExportTexts() {
  exports::ExportPromotionTexts(state_.configuration, textsDialog_, form_, templateUtf8_);
}

void PromoteMenu::EditTemplate() {
  QWidget* window = menu_->parentWidget() ? menu_->parentWidget()->window() : nullptr;
  QDialog dialog(window);
  dialog.setObjectName(QStringLiteral("对话框_推广文案模板"));
  dialog.setWindowTitle(QStringLiteral("推广文案模板"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QPlainTextEdit(&dialog);
  edit->setObjectName(QStringLiteral("编辑框_推广文案模板"));
  // Shown with LF line ends; the texts get CR LF, as the default template has them.
  QString shown = QString::fromStdString(templateUtf8_);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  edit->setPlainText(shown);
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, &dialog);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, edit, [edit] {
    edit->setPlainText(QString::fromStdString(exports::DefaultPromotionTemplate())
                           .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  });
  dialog.resize(420, 260);
  if (dialog.exec() != QDialog::Accepted) return;
  QString text = edit->toPlainText();
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  templateUtf8_ = text.toStdString();
}

}  // namespace corvane::qt
