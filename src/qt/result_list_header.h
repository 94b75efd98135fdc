// The result list's header: a right-click on it opens a menu of every column, each checked while
// it is shown ("恢复采集顺序" below them puts the rows back in the list's order), and a click on a
// heading sorts the view by that column: ascending, then descending, then the list's order
// again. Sorting reorders only the view (result_sort_model.h).
//
// Used on the UI thread only.
#pragma once

#include <QObject>

class QAction;
class QMenu;
class QTableView;

namespace corvane::qt {

class ResultSortModel;

class ResultListHeader : public QObject {
  Q_OBJECT

 public:
  // `view` shows the list through `sortModel` and becomes this object's parent.
  ResultListHeader(QTableView* view, ResultSortModel* sortModel);

  // The header's menu, its actions named by the columns' headings, for tests.
  QMenu* Menu() const { return menu_; }
  // What a click on the heading of `column` does.
  void SortBy(int column);

 private:
  void ShowMenu(const QPoint& headerPos);
  void ShowIndicator();

  QTableView* const view_;
  ResultSortModel* const sortModel_;
  QMenu* menu_ = nullptr;
  QAction* unsort_ = nullptr;
};

}  // namespace corvane::qt
