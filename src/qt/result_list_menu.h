// The result list's context menu and keys. A right-click on a row offers "打开链接" (the system
// browser), "复制链接" and "复制标题" for that row, then "复制全部链接", "导出表格…" (the table
// export through a save dialog of its own) and "停止采集", enabled only while a run goes (while
// 按钮_开始采集 is disabled) and stopping it with its rows kept. Double-click or Enter on a row
// opens its link; Ctrl+C copies the selected row's link.
//
// Only http and https links are opened: a link is text from the network, and the system would
// hand any other scheme (file:, a custom handler) to whatever program claims it.
//
// The view may show the rows in another order than the list's (a sorted view): every action
// works on the list row that the user pointed at.
//
// Used on the UI thread only; the stop action follows the start button by notify-then-pull.
#pragma once

#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QUrl>

#include "export/table_export.h"
#include "state/main_form.h"
#include "state/shared_state.h"

class QAction;
class QMenu;
class QTableView;

namespace corvane::qt {

class ResultListMenu : public QObject {
  Q_OBJECT

 public:
  // `view` shows form.超级列表框_采集宝贝 and becomes this object's parent; `state` and `form`
  // must outlive it.
  ResultListMenu(QTableView* view, state::SharedState& state, state::MainForm& form);
  ~ResultListMenu() override;

  // The menu, whose actions are named by their captions (objectName), for tests.
  QMenu* Menu() const { return menu_; }
  // The save dialog of "导出表格…".
  exports::TableExportDialog& TableDialog() { return tableDialog_; }

  // The list row of the selected row, or of the current one; -1 without either.
  int SelectedRow() const;

  // The URL a link cell opens: an http or https URL, or an invalid one for any other text.
  static QUrl LinkUrl(const QString& link);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowMenu(const QPoint& viewportPos);
  // The list row's cell as the list holds it now.
  QString Cell(int row, int column) const;
  // The list row that a cell of the view shows; -1 for none.
  int ListRow(const QModelIndex& viewIndex) const;
  void OpenLink(const QString& link);

  QTableView* const view_;
  state::SharedState& state_;
  state::MainForm& form_;
  exports::TableExportDialog tableDialog_;
  QMenu* menu_ = nullptr;
  QAction* openLink_ = nullptr;
  QAction* copyLink_ = nullptr;
  QAction* copyTitle_ = nullptr;
  QAction* stop_ = nullptr;
  // The row under the last right-click, as it was then: its actions copy or open what the
  // user saw, even if the list has changed since.
  QString menuLink_;
  QString menuTitle_;
};

}  // namespace corvane::qt
