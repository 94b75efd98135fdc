/*
 * Keeps a Qt table model in step with a ui::ReportList that changes on other threads. The list's
 * change observer only records flags and posts a throttled refresh. Refresh, on the UI thread,
 * compares the list's extent with the announced one and emits a reset, a dataChanged over all rows
 * or one row insertion. Row counts come from the announced extent and cells from the list through
 * the announced generation, so views see no row before it is announced.
 */
#include "qt/result_list_model.h"

#include "qt/qt_text.h"

namespace corvane::qt {

ResultListModel::ResultListModel(ui::ReportList& list, QObject* parent)
    : QAbstractTableModel(parent),
      list_(list),
      poster_(
          this, [this] { Refresh(); }, kMinRefreshIntervalMs) {
  // The extent at construction is taken without any signal, since no view can be attached to the
  // model yet.
  announced_ = list_.Extent();
  // The callback may run on any thread, so it only sets atomics and posts; the list itself is read
  // later, in Refresh.
  subscription_ = list_.ListChanged().Subscribe([this](const ui::ReportListChange& change) {
    if (change.kind == ui::ReportListChange::Kind::CellChanged) cellsChanged_ = true;
    if (change.kind == ui::ReportListChange::Kind::ScrolledTo) scrollRow_ = change.row;
    poster_.Post();
  });
  // A change between the first pull and the subscription is caught by this one.
  poster_.Post();
}

ResultListModel::~ResultListModel() {
  subscription_.Reset();
}

void ResultListModel::Refresh() {
  ++refreshCount_;
  const ui::ReportListExtent current = list_.Extent();
  const bool cellsChanged = cellsChanged_.exchange(false);
  // Fewer rows than announced (announced 40, list now 10) or a new generation cannot be told as
  // insertions, so the whole model resets.
  if (current.generation != announced_.generation || current.rowCount < announced_.rowCount) {
    beginResetModel();
    announced_ = current;
    endResetModel();
  } else {
    const int before = announced_.rowCount;
    // Cell changes are not tracked per cell: one dataChanged covers every announced row, and it is
    // sent before the insertion, so it names only rows the views already know.
    if (cellsChanged && before > 0) {
      Q_EMIT dataChanged(index(0, 0), index(before - 1, columnCount() - 1), {Qt::DisplayRole});
    }
    if (current.rowCount > before) {
      // Every row since the last refresh in one insertion: announced 20, list now 35, so rows 20
      // to 34; announced_ changes between begin and end so rowCount answers 35 by endInsertRows.
      beginInsertRows({}, before, current.rowCount - 1);
      announced_ = current;
      endInsertRows();
    }
  }
  // The request is taken even when its row is not announced yet; such a row is dropped, not kept
  // for a later refresh.
  const int row = scrollRow_.exchange(-1);
  if (row >= 0 && row < announced_.rowCount) Q_EMIT scrollRequested(row);
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : announced_.rowCount;
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : list_.ColumnCount();
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  if (role == Qt::TextAlignmentRole) return AlignmentOf(index.column());
  if (role != Qt::DisplayRole) return {};
  // Only cells of the announced generation: between a delete-and-refill and its refresh the
  // announced rows are gone, and the new generation's rows are not the views' to show until
  // the reset that follows.
  const std::optional<std::string> cell =
      list_.CellInGeneration(announced_.generation, index.row(), index.column());
  return cell ? QVariant(FromCp936(*cell)) : QVariant();
}

QVariant ResultListModel::AlignmentOf(int column) const {
  Qt::Alignment horizontal = Qt::AlignLeft;
  switch (list_.Columns()[column].alignment) {
    case ui::ColumnAlignment::kLeft:
      break;
    case ui::ColumnAlignment::kCenter:
      horizontal = Qt::AlignHCenter;
      break;
    case ui::ColumnAlignment::kRight:
      horizontal = Qt::AlignRight;
      break;
  }
  return QVariant::fromValue(horizontal | Qt::AlignVCenter);
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= list_.ColumnCount()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (role == Qt::DisplayRole) return FromCp936(list_.Columns()[section].title);
  if (role == Qt::TextAlignmentRole) return AlignmentOf(section);
  return {};
}

}  // namespace corvane::qt
