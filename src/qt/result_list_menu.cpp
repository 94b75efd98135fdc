/*
 * Gives the result table a context menu and key handling that act on the list row behind a view
 * row, mapped through a proxy when the view is sorted. ShowMenu stores the clicked row's link and
 * title when the menu opens, and the open and copy actions use those stored texts. The stop action
 * follows the start button through a ModelBinding. The event filter turns Enter and the copy
 * shortcut into opening or copying the selected row's link.
 */
#include "qt/result_list_menu.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

#include "engine/collection_run.h"
#include "export/link_export.h"
#include "qt/control_bindings.h"
#include "qt/qt_text.h"
#include "qt/save_dialog.h"
#include "text/charset.h"

namespace corvane::qt {

namespace {

QAction* AddAction(QMenu* menu, const char* captionUtf8) {
  // The caption also names the action: other menus find an action by that name when they insert
  // their own actions next to it.
  const QString caption = QString::fromUtf8(captionUtf8);
  QAction* action = menu->addAction(caption);
  action->setObjectName(caption);
  return action;
}

}  // namespace

ResultListMenu::ResultListMenu(QTableView* view, state::SharedState& state, state::MainForm& form)
    : QObject(view), view_(view), state_(state), form_(form) {
  setObjectName(QStringLiteral("ResultListMenu"));
  menu_ = new QMenu(view_);
  menu_->setObjectName(QStringLiteral("超级列表框_采集宝贝_菜单"));
  openLink_ = AddAction(menu_, "打开链接");
  copyLink_ = AddAction(menu_, "复制链接");
  copyTitle_ = AddAction(menu_, "复制标题");
  menu_->addSeparator();
  QAction* copyAll = AddAction(menu_, "复制全部链接");
  QAction* exportTable = AddAction(menu_, "导出表格…");
  menu_->addSeparator();
  stop_ = AddAction(menu_, "停止采集");

  connect(openLink_, &QAction::triggered, this, [this] { OpenLink(menuLink_); });
  connect(copyLink_, &QAction::triggered, this,
          [this] { QGuiApplication::clipboard()->setText(menuLink_); });
  connect(copyTitle_, &QAction::triggered, this,
          [this] { QGuiApplication::clipboard()->setText(menuTitle_); });
  connect(copyAll, &QAction::triggered, this, [this] {
    QStringList links;
    for (const std::string& link : form_.超级列表框_采集宝贝.ColumnTexts(state::kColumnLink)) {
      // One line per row, as in the link export.
      links.push_back(FromCp936(exports::ExportedLink(link)));
    }
    // Lines are joined with a bare line feed. An empty list puts an empty string on the clipboard.
    QGuiApplication::clipboard()->setText(links.join(QLatin1Char('\n')));
  });
  connect(exportTable, &QAction::triggered, this,
          [this] { exports::ExportTable(state_.configuration, tableDialog_, form_); });
  connect(stop_, &QAction::triggered, this, [this] { engine::StopCollection(state_); });

  // A run goes while the start button is disabled.
  auto* stopBinding =
      new ModelBinding(this, [this] { stop_->setEnabled(!form_.按钮_开始采集.IsEnabled()); });
  stopBinding->Keep(form_.按钮_开始采集.Changed().Subscribe(
      [stopBinding](const ui::ControlChanged&) { stopBinding->Post(); }));
  // RefreshNow sets the stop action's state at once instead of waiting for the start button's
  // first change.
  stopBinding->RefreshNow();

  BindSaveDialog(tableDialog_, view_->window());
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, &ResultListMenu::ShowMenu);
  connect(view_, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { OpenLink(Cell(ListRow(index), state::kColumnLink)); });
  view_->installEventFilter(this);
}

ResultListMenu::~ResultListMenu() {
  tableDialog_.SetShower(nullptr);
}

QUrl ResultListMenu::LinkUrl(const QString& link) {
  QString text = link.trimmed();
  // The platform writes some links without a scheme ("//item.taobao.com/...").
  if (text.startsWith(QStringLiteral("//"))) text.prepend(QStringLiteral("https:"));
  QUrl url(text, QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
      url.host().isEmpty()) {
    return {};
  }
  return url;
}

QString ResultListMenu::Cell(int row, int column) const {
  // A row of -1, which comes from an invalid index, or a row past the view's row count gives an
  // empty text.
  if (row < 0 || row >= view_->model()->rowCount()) return {};
  return FromCp936(form_.超级列表框_采集宝贝.Cell(row, column));
}

int ResultListMenu::ListRow(const QModelIndex& viewIndex) const {
  if (!viewIndex.isValid()) return -1;
  // A sorted view shows the list's rows in another order.
  if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(view_->model())) {
    return proxy->mapToSource(viewIndex).row();
  }
  return viewIndex.row();
}

int ResultListMenu::SelectedRow() const {
  const QModelIndexList selected = view_->selectionModel()->selectedRows();
  // The first selected row wins. Without a selection the current index is used, and with neither
  // the result is -1.
  if (!selected.isEmpty()) return ListRow(selected.first());
  return ListRow(view_->currentIndex());
}

void ResultListMenu::OpenLink(const QString& link) {
  const QUrl url = LinkUrl(link);
  if (url.isValid()) QDesktopServices::openUrl(url);
}

void ResultListMenu::ShowMenu(const QPoint& viewportPos) {
  const QModelIndex index = view_->indexAt(viewportPos);
  const int row = ListRow(index);
  // Right-clicking selects the row, so SelectedRow, used by actions other menus insert here, names
  // the same row as the stored texts.
  if (index.isValid()) view_->selectRow(index.row());
  menuLink_ = Cell(row, state::kColumnLink);
  menuTitle_ = Cell(row, state::kColumnTitle);
  openLink_->setEnabled(LinkUrl(menuLink_).isValid());
  // Copying is enabled for any row even when its text is empty. Opening needs a link that LinkUrl
  // accepts.
  copyLink_->setEnabled(row >= 0);
  copyTitle_->setEnabled(row >= 0);
  menu_->popup(view_->viewport()->mapToGlobal(viewportPos));
}

bool ResultListMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_ || event->type() != QEvent::KeyPress) {
    return QObject::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // The view would copy the current cell's text; the link is what a publisher copies.
  const bool copy = key->matches(QKeySequence::Copy);
  // Other keys return false so the view keeps its navigation. Enter and copy are consumed even
  // when no row is selected.
  if (!enter && !copy) return false;
  const int row = SelectedRow();
  if (row >= 0) {
    const QString link = Cell(row, state::kColumnLink);
    if (enter) {
      OpenLink(link);
    } else {
      QGuiApplication::clipboard()->setText(link);
    }
  }
  return true;
}

}  // namespace corvane::qt
