/*
 * Connects a table view's horizontal header to a ResultSortModel. One checkable menu action per
 * column shows or hides that column. A further action restores the list's order, and clicks on a
 * heading step through that column's sort states. ShowIndicator runs after every sort change, so
 * the header's indicator and the unsort action follow the model rather than the header's own
 * toggling.
 */
#include "qt/result_list_header.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include "qt/result_sort_model.h"

namespace corvane::qt {

ResultListHeader::ResultListHeader(QTableView* view, ResultSortModel* sortModel)
    : QObject(view), view_(view), sortModel_(sortModel) {
  setObjectName(QStringLiteral("ResultListHeader"));
  QHeaderView* header = view_->horizontalHeader();
  menu_ = new QMenu(header);
  menu_->setObjectName(QStringLiteral("超级列表框_采集宝贝_列菜单"));
  // The column actions are added first and in column order, which ShowMenu relies on when it pairs
  // actions[column] with column.
  const int columns = sortModel_->columnCount();
  for (int column = 0; column < columns; ++column) {
    const QString heading = sortModel_->headerData(column, Qt::Horizontal).toString();
    QAction* action = menu_->addAction(heading);
    action->setObjectName(heading);
    action->setCheckable(true);
    // The lambda only hides or shows the column. ShowMenu sets the check state under a
    // QSignalBlocker, so syncing the checks never hides anything.
    connect(action, &QAction::toggled, this,
            [this, column](bool shown) { view_->setColumnHidden(column, !shown); });
  }
  menu_->addSeparator();
  unsort_ = menu_->addAction(QStringLiteral("恢复采集顺序"));
  unsort_->setObjectName(unsort_->text());
  connect(unsort_, &QAction::triggered, this, [this] {
    sortModel_->Unsort();
    ShowIndicator();
  });

  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QWidget::customContextMenuRequested, this, &ResultListHeader::ShowMenu);
  // The header flips its own indicator on a click before telling us; ours is set after it.
  header->setSectionsClickable(true);
  connect(header, &QHeaderView::sectionClicked, this, &ResultListHeader::SortBy);
  ShowIndicator();
}

void ResultListHeader::SortBy(int column) {
  // Three clicks on column 3 give ascending, then descending, then the list's order. A click on
  // any other column starts again at ascending.
  if (sortModel_->sortColumn() != column) {
    sortModel_->sort(column, Qt::AscendingOrder);
  } else if (sortModel_->sortOrder() == Qt::AscendingOrder) {
    sortModel_->sort(column, Qt::DescendingOrder);
  } else {
    sortModel_->Unsort();
  }
  ShowIndicator();
}

void ResultListHeader::ShowIndicator() {
  QHeaderView* header = view_->horizontalHeader();
  // Unsorted, the header looks as it always did: no indicator.
  header->setSortIndicatorShown(sortModel_->IsSorted());
  if (sortModel_->IsSorted()) {
    header->setSortIndicator(sortModel_->sortColumn(), sortModel_->sortOrder());
  }
  unsort_->setEnabled(sortModel_->IsSorted());
}

void ResultListHeader::ShowMenu(const QPoint& headerPos) {
  const QList<QAction*> actions = menu_->actions();
  // Counted before the loop, so each action knows whether hiding its column would leave none
  // shown.
  int shown = 0;
  for (int column = 0; column < sortModel_->columnCount(); ++column) {
    if (!view_->isColumnHidden(column)) ++shown;
  }
  for (int column = 0; column < sortModel_->columnCount() && column < actions.size(); ++column) {
    QAction* action = actions[column];
    const bool visible = !view_->isColumnHidden(column);
    const QSignalBlocker block(action);
    action->setChecked(visible);
    // The last column shown stays: a list without columns could not be right-clicked again.
    action->setEnabled(!visible || shown > 1);
  }
  unsort_->setEnabled(sortModel_->IsSorted());
  menu_->popup(view_->horizontalHeader()->mapToGlobal(headerPos));
}

}  // namespace corvane::qt
