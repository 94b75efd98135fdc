// The order the result list's view shows: the list's own order until the user sorts by a
// column, then that column's order (numbers as numbers in the columns that hold them, rows
// with equal cells in list order). It only reorders the view: the list, its numbers and the
// exports keep the order in which rows were collected.
//
// Used on the UI thread only, over a ResultListModel.
#pragma once

#include <QSortFilterProxyModel>

namespace corvane::qt {

class ResultSortModel : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit ResultSortModel(QObject* parent = nullptr);

  // Whether the view shows another order than the list's.
  bool IsSorted() const { return sortColumn() >= 0; }
  // Back to the list's own order.
  void Unsort() { sort(-1); }

  // The list row shown as view row `viewRow`, and back; -1 for a row out of range.
  int ListRow(int viewRow) const;
  int ViewRow(int listRow) const;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace corvane::qt
