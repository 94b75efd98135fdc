#include "ui/report_list.h"

namespace corvane::ui {

using Kind = ReportListChange::Kind;

int ReportList::AppendRow(std::string caption) {
  Row cells;
  cells.push_back(std::move(caption));
  return AppendRowWithCells(std::move(cells));
}

int ReportList::AppendRowWithCells(Row cells) {
  std::vector<Row> rows;
  rows.push_back(std::move(cells));
  return AppendRows(std::move(rows));
}

int ReportList::AppendRows(std::vector<Row> rows) {
  for (Row& row : rows) Shape(row);
  const int count = static_cast<int>(rows.size());
  int first;
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    first = static_cast<int>(rows_.size());
    generation = generation_;
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
  }
  if (count > 0) listChanged_.Notify({Kind::RowsAppended, generation, first, 0, count});
  return first;
}

void ReportList::SetCell(int row, int column, std::string text) {
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= ColumnCount()) {
      return;
    }
    rows_[row][column] = std::move(text);
    generation = generation_;
  }
  listChanged_.Notify({Kind::CellChanged, generation, row, column, 0});
}

std::string ReportList::Cell(int row, int column) const {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= ColumnCount()) {
    return {};
  }
  return rows_[row][column];
}

int ReportList::RowCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

ReportListExtent ReportList::Extent() const {
  std::lock_guard lock(mutex_);
  return {generation_, static_cast<int>(rows_.size())};
}

void ReportList::DeleteAllRows() {
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    rows_.clear();
    generation = ++generation_;
  }
  listChanged_.Notify({Kind::AllRowsDeleted, generation, 0, 0, 0});
}

void ReportList::ReplaceAllRows(std::vector<Row> rows) {
  for (Row& row : rows) Shape(row);
  const int count = static_cast<int>(rows.size());
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    rows_ = std::move(rows);
    generation = ++generation_;
  }
  listChanged_.Notify({Kind::RowsReplaced, generation, 0, 0, count});
}

void ReportList::EnsureVisible(int row) {
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    generation = generation_;
  }
  listChanged_.Notify({Kind::ScrolledTo, generation, row, 0, 0});
}

std::vector<ReportList::Row> ReportList::Rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

std::vector<std::string> ReportList::ColumnTexts(int column) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  if (column < 0 || column >= ColumnCount()) return texts;
  texts.reserve(rows_.size());
  for (const auto& row : rows_) texts.push_back(row[column]);
  return texts;
}

}  // namespace corvane::ui
