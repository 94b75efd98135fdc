#include "qt/result_sort_model.h"

#include <optional>

#include "state/result_columns.h"

namespace corvane::qt {

namespace {

// A cell of a column of numbers as a number; a cell that holds none sorts after every number.
std::optional<double> NumberOf(const QVariant& cell) {
  bool ok = false;
  const double number = cell.toString().trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return number;
}

}  // namespace

ResultSortModel::ResultSortModel(QObject* parent) : QSortFilterProxyModel(parent) {
  setObjectName(QStringLiteral("ResultSortModel"));
  // Rows that arrive while sorted take their places at once.
  setDynamicSortFilter(true);
  setSortLocaleAware(true);
}

int ResultSortModel::ListRow(int viewRow) const {
  if (viewRow < 0 || viewRow >= rowCount()) return -1;
  return mapToSource(index(viewRow, 0)).row();
}

int ResultSortModel::ViewRow(int listRow) const {
  if (!sourceModel() || listRow < 0 || listRow >= sourceModel()->rowCount()) return -1;
  return mapFromSource(sourceModel()->index(listRow, 0)).row();
}

bool ResultSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const int column = left.column();
  const QVariant a = left.data();
  const QVariant b = right.data();
  if (column >= 0 && column < state::kResultListColumnCount &&
      state::kResultListColumns[column].holdsNumber) {
    const std::optional<double> x = NumberOf(a);
    const std::optional<double> y = NumberOf(b);
    if (x && y) return *x < *y;
    // A row without a number goes after the numbers (before them in descending order).
    if (x || y) return x.has_value();
    return false;
  }
  return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
}

}  // namespace corvane::qt
