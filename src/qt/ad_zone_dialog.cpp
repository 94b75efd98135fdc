/*
 * Lists the publisher's sites and ad zones and creates new ones through the promotion client,
 * running each request on one worker thread and handing its result back to the UI thread. Ask is
 * the single path for both: it joins any earlier worker, disables creation and OK, runs the
 * request, then queues `done` on the dialog. Show rebuilds the list widget and pids_ together, one
 * Pid per row, and reselects wanted_. ShowPid then allows OK only when a row is chosen and no
 * request is pending.
 */
#include "qt/ad_zone_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/qt_text.h"

namespace corvane::qt {

AdZoneDialog::AdZoneDialog(promote::PromotionClient& client, std::optional<promote::Pid> current,
                           QWidget* parent)
    : QDialog(parent), client_(client), wanted_(std::move(current)) {
  setObjectName(QStringLiteral("对话框_推广位"));
  setWindowTitle(QStringLiteral("推广位"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("选择生成推广链接所用的推广位："), this));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("列表_推广位"));
  layout->addWidget(list_);
  pid_ = new QLabel(this);
  pid_->setObjectName(QStringLiteral("标签_PID"));
  pid_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(pid_);
  auto* createRow = new QHBoxLayout;
  newName_ = new QLineEdit(this);
  newName_->setObjectName(QStringLiteral("编辑框_新推广位"));
  newName_->setPlaceholderText(QStringLiteral("新推广位的名称"));
  newName_->setMaxLength(32);
  create_ = new QPushButton(QStringLiteral("新建推广位"), this);
  create_->setObjectName(QStringLiteral("按钮_新建推广位"));
  create_->setAutoDefault(false);
  createRow->addWidget(newName_);
  createRow->addWidget(create_);
  layout->addLayout(createRow);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("标签_推广位消息"));
  layout->addWidget(message_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  resize(460, 360);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowPid(); });
  connect(create_, &QPushButton::clicked, this, &AdZoneDialog::Create);
  newName_->installEventFilter(this);
  List();
}

bool AdZoneDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == newName_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (create_->isEnabled()) Create();
      // The key is consumed even while 新建推广位 is disabled, so Enter in the name box never reaches
      // the dialog's default button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

AdZoneDialog::~AdZoneDialog() {
  if (worker_.joinable()) worker_.join();
}

std::optional<promote::Pid> AdZoneDialog::Chosen() const {
  const int row = list_->currentRow();
  // currentRow is -1 when nothing is selected; the range check also covers a list that is being
  // cleared and refilled.
  if (row < 0 || row >= static_cast<int>(pids_.size())) return std::nullopt;
  return pids_[row];
}

void AdZoneDialog::Ask(std::function<promote::AdZoneResult()> request,
                       std::function<void(const promote::AdZoneResult&)> done) {
  // Only one worker exists at a time: a request still running is waited for here, on the UI
  // thread, because assigning to a joinable std::thread would terminate the program.
  if (worker_.joinable()) worker_.join();
  finished_ = false;
  create_->setEnabled(false);
  ok_->setEnabled(false);
  message_->setText(QStringLiteral("正在读取推广位……"));
  worker_ = std::thread([this, request = std::move(request), done = std::move(done)] {
    // The result is held by a shared pointer so the queued lambda carries a copyable handle rather
    // than the result itself.
    auto result = std::make_shared<promote::AdZoneResult>(request());
    // The dialog joins this thread before it goes, so the queued call finds it.
    QMetaObject::invokeMethod(
        this,
        [this, result, done] {
          // finished_ is set before `done` runs, so a Show reached from `done` sees the request as
          // over and ShowPid may enable OK.
          finished_ = true;
          create_->setEnabled(true);
          done(*result);
        },
        Qt::QueuedConnection);
  });
}

void AdZoneDialog::List() {
  Ask([this] { return promote::ListAdZones(client_); },
      [this](const promote::AdZoneResult& result) { Show(result); });
}

void AdZoneDialog::Create() {
  // The typed name is trimmed and converted to CP936; a blank name, or a create before any listing
  // has returned sites, only shows the prompt.
  const std::string name = ToCp936(newName_->text().trimmed());
  if (name.empty() || sites_.empty()) {
    message_->setText(QStringLiteral("请输入新推广位的名称。"));
    return;
  }
  // The new ad zone goes into the site of the one selected (the first site when none is).
  promote::PromotionSite site = sites_.front();
  // For example, if the selected zone's siteId matches the second site, the new zone goes there; a
  // siteId not found among sites_ keeps the first site.
  if (const std::optional<promote::Pid> chosen = Chosen()) {
    for (const promote::PromotionSite& candidate : sites_) {
      if (candidate.siteId == chosen->siteId) {
        site = candidate;
        break;
      }
    }
  }
  Ask([this, site, name] { return promote::CreateAdZone(client_, site, name); },
      [this](const promote::AdZoneResult& result) {
        if (!result.created) {
          Show(result);
          return;
        }
        // The new zone becomes wanted_, so the relisting that follows selects it; on failure the
        // list stays as it was and only the message changes.
        wanted_ = result.created;
        newName_->clear();
        List();
      });
}

void AdZoneDialog::Show(const promote::AdZoneResult& result) {
  if (!result.Ok()) {
    const auto kind = result.service.answerClass.kind;
    // A lost sign-in and a required check get their own hints; every other failure shows the
    // message carried by the result.
    message_->setText(kind == state::AnswerKind::kSignedOut
                          ? QStringLiteral("登录已失效，请重新登录。")
                      : kind == state::AnswerKind::kCheckRequired
                          ? QStringLiteral("平台要求验证，请在浏览器中完成后再试。")
                          : QStringLiteral("读取推广位失败：%1").arg(FromCp936(result.message)));
    ShowPid();
    return;
  }
  // A successful result that lists no sites keeps the earlier sites_, and the list is rebuilt from
  // those.
  if (!result.sites.empty()) sites_ = result.sites;
  list_->clear();
  pids_.clear();
  // Row 0 is selected when wanted_ is unset or not among the zones; e.g. wanted_ matching the
  // third zone across all sites gives row 2.
  int wantedRow = 0;
  for (const promote::PromotionSite& site : sites_) {
    for (const promote::AdZoneEntry& zone : site.adZones) {
      const promote::Pid pid = site.PidOf(zone);
      if (wanted_ && pid == *wanted_) wantedRow = static_cast<int>(pids_.size());
      pids_.push_back(pid);
      list_->addItem(FromCp936(site.name) + QStringLiteral(" / ") + FromCp936(zone.name));
    }
  }
  message_->setText(pids_.empty() ? QStringLiteral("还没有推广位：请新建一个。") : QString());
  if (!pids_.empty()) list_->setCurrentRow(wantedRow);
  ShowPid();
}

void AdZoneDialog::ShowPid() {
  const std::optional<promote::Pid> pid = Chosen();
  pid_->setText(QStringLiteral("PID：") +
                (pid ? QString::fromStdString(promote::PidText(*pid)) : QStringLiteral("（无）")));
  // OK needs both a chosen row and no request under way, so a list that is about to be replaced
  // cannot be accepted.
  ok_->setEnabled(pid.has_value() && finished_);
}

}  // namespace corvane::qt
