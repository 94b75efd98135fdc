// The model of a report-style list view: rows of text cells under fixed columns. Every
// operation is one atomic step that any thread may call; observers hear one change per step
// (a whole batch of rows is one change), on the thread that made it, with the list's lock
// released (see observers.h for what a callback may do).
//
// A live view follows the list by its extent: the row count together with a generation number
// that changes whenever all rows are deleted or replaced. While the generation stays the same,
// rows are only appended (or cells changed), so a view that knows the extent it last showed
// can tell growth from a delete-and-refill.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.h"

namespace corvane::ui {

// Where a column's texts sit in their cells (and its title in the header).
enum class ColumnAlignment { kLeft, kCenter, kRight };

struct ReportColumn {
  std::string title;
  int width = 0;
  ColumnAlignment alignment = ColumnAlignment::kLeft;
};

struct ReportListExtent {
  std::uint64_t generation = 0;
  int rowCount = 0;
  bool operator==(const ReportListExtent&) const = default;
};

struct ReportListChange {
  enum class Kind { RowsAppended, CellChanged, AllRowsDeleted, RowsReplaced, ScrolledTo };
  Kind kind;
  std::uint64_t generation = 0;  // the list's generation after the change
  int row = 0;                   // first appended row, changed row, or row scrolled to
  int column = 0;                // changed cell's column
  int count = 0;                 // rows appended, or rows after a replacement
};

class ReportList : public Control {
  class PackedRow;

 public:
  using Row = std::vector<std::string>;

  ReportList(std::string name, std::vector<ReportColumn> columns)
      : Control(std::move(name)), columns_(std::move(columns)) {}

  const std::vector<ReportColumn>& Columns() const { return columns_; }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }

  // Appends a row whose column 0 holds `caption` and whose other cells are empty; returns its
  // index.
  int AppendRow(std::string caption = {});
  // Appends a whole row in one step (missing cells empty, extra ones dropped); returns its
  // index, so the row's 1-based position is the index plus one.
  int AppendRowWithCells(Row cells);
  // Appends the rows in one step and one change; returns the index of the first of them (the
  // row count before), also when `rows` is empty, which changes and tells nothing.
  int AppendRows(std::vector<Row> rows);

  // Rows for one AppendRows, each packed as it is added: a page of a million rows never
  // exists as a million rows of separate strings besides the packed rows that the list keeps.
  class RowBatch {
   public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    // Missing cells are empty, extra ones dropped.
    void Add(const Row& cells) { rows_.emplace_back(cells, columnCount_); }

   private:
    friend class ReportList;
    explicit RowBatch(std::size_t columnCount) : columnCount_(columnCount) {}
    std::size_t columnCount_;
    std::vector<PackedRow> rows_;
  };
  RowBatch NewRowBatch() const { return RowBatch(columns_.size()); }
  // As AppendRows, for a batch made by this list.
  int AppendRows(RowBatch batch);
  // Out-of-range rows or columns change nothing.
  void SetCell(int row, int column, std::string text);
  // Empty text for out-of-range rows or columns.
  std::string Cell(int row, int column) const;
  // The cell as it is in generation `generation`: nothing once the list has moved on to another
  // generation (or for out-of-range rows or columns), so a view that knows only the extent it
  // announced never shows a row of a list it has not been told of.
  std::optional<std::string> CellInGeneration(std::uint64_t generation, int row, int column) const;
  int RowCount() const;
  ReportListExtent Extent() const;
  // Starts a new generation with no rows.
  void DeleteAllRows();
  // Starts a new generation holding `rows`: a delete-and-refill in one step.
  void ReplaceAllRows(std::vector<Row> rows);
  // Asks the view to bring a row into sight (out of range: nothing).
  void EnsureVisible(int row);
  // All rows, each with ColumnCount() cells.
  std::vector<Row> Rows() const;
  // Column `column` of every row.
  std::vector<std::string> ColumnTexts(int column) const;

  Observers<ReportListChange>& ListChanged() { return listChanged_; }

 private:
  // A row in one allocation: the end offset of every cell, then the cells' bytes. A list of
  // 100,000 rows so costs little beyond its texts.
  class PackedRow {
   public:
    PackedRow(const Row& cells, std::size_t columnCount);
    std::string_view Cell(std::size_t column, std::size_t columnCount) const;
    Row Unpack(std::size_t columnCount) const;

   private:
    std::string bytes_;
  };

  std::vector<PackedRow> Pack(std::vector<Row> rows) const;

  const std::vector<ReportColumn> columns_;
  std::vector<PackedRow> rows_;
  std::uint64_t generation_ = 0;
  Observers<ReportListChange> listChanged_;
};

}  // namespace corvane::ui
