/*
 * Stores each row as one PackedRow string: a header of 32-bit cell end offsets, then the cells'
 * bytes joined together. Every append path ends in AppendRows(RowBatch), so rows are packed
 * outside the lock and only moved in under it. Reads unpack a cell or a whole row on demand.
 * Delete and replace swap out the whole vector and bump the generation under the lock, then free
 * the old rows after releasing it. Each change notifies with the lock released.
 */
#include "ui/report_list.h"

#include <cstdint>
#include <cstring>

namespace corvane::ui {

using Kind = ReportListChange::Kind;

namespace {

using Offset = std::uint32_t;

}  // namespace

// Offsets count from the end of the header, and slot c holds the end of cell c. For cells {"ab",
// "", "xyz"} the header holds 2, 2, 5 and the text part is "abxyz". Cells beyond columnCount are
// ignored, and missing ones end where the previous cell did, so they read as empty.
ReportList::PackedRow::PackedRow(const Row& cells, std::size_t columnCount) {
  const std::size_t header = columnCount * sizeof(Offset);
  std::size_t textBytes = 0;
  for (std::size_t c = 0; c < columnCount && c < cells.size(); ++c) textBytes += cells[c].size();
  bytes_.reserve(header + textBytes);
  bytes_.resize(header);
  for (std::size_t c = 0; c < columnCount; ++c) {
    if (c < cells.size()) bytes_.append(cells[c]);
    const auto end = static_cast<Offset>(bytes_.size() - header);
    // memcpy rather than a cast, because bytes inside a std::string need not be aligned for a
    // uint32.
    std::memcpy(bytes_.data() + c * sizeof end, &end, sizeof end);
  }
}

std::string_view ReportList::PackedRow::Cell(std::size_t column, std::size_t columnCount) const {
  const auto endOf = [this](std::size_t c) {
    Offset end;
    std::memcpy(&end, bytes_.data() + c * sizeof end, sizeof end);
    return std::size_t{end};
  };
  // A cell begins where the previous one ends, and cell 0 at the start of the text part; in the
  // example above, column 2 is text bytes 2 to 5, "xyz".
  const std::size_t begin = column == 0 ? 0 : endOf(column - 1);
  return std::string_view(bytes_).substr(columnCount * sizeof(Offset) + begin,
                                         endOf(column) - begin);
}

ReportList::Row ReportList::PackedRow::Unpack(std::size_t columnCount) const {
  Row cells;
  cells.reserve(columnCount);
  for (std::size_t c = 0; c < columnCount; ++c) cells.emplace_back(Cell(c, columnCount));
  return cells;
}

std::vector<ReportList::PackedRow> ReportList::Pack(std::vector<Row> rows) const {
  std::vector<PackedRow> packed;
  packed.reserve(rows.size());
  for (const Row& row : rows) packed.emplace_back(row, columns_.size());
  return packed;
}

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
  RowBatch batch = NewRowBatch();
  batch.rows_ = Pack(std::move(rows));
  return AppendRows(std::move(batch));
}

int ReportList::AppendRows(RowBatch batch) {
  std::vector<PackedRow> packed = std::move(batch.rows_);
  const int count = static_cast<int>(packed.size());
  int first;
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    // The first index is the row count read under the same lock as the insert, so concurrent
    // appends get distinct first indices.
    first = static_cast<int>(rows_.size());
    generation = generation_;
    rows_.insert(rows_.end(), std::make_move_iterator(packed.begin()),
                 std::make_move_iterator(packed.end()));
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
    // A packed row cannot be edited in place because later cells' offsets would shift, so it is
    // unpacked, changed and repacked.
    Row cells = rows_[row].Unpack(columns_.size());
    cells[column] = std::move(text);
    rows_[row] = PackedRow(cells, columns_.size());
    generation = generation_;
  }
  listChanged_.Notify({Kind::CellChanged, generation, row, column, 0});
}

std::string ReportList::Cell(int row, int column) const {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= ColumnCount()) {
    return {};
  }
  return std::string(rows_[row].Cell(column, columns_.size()));
}

std::optional<std::string> ReportList::CellInGeneration(std::uint64_t generation, int row,
                                                        int column) const {
  std::lock_guard lock(mutex_);
  // The generation check and the read share one lock, so a cell from a newer generation is never
  // returned.
  if (generation != generation_ || row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
      column >= ColumnCount()) {
    return std::nullopt;
  }
  return std::string(rows_[row].Cell(column, columns_.size()));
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
  std::vector<PackedRow> old;
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    old.swap(rows_);
    // Pre-increment, so the notification carries the new generation, the one Extent() reports
    // afterwards.
    generation = ++generation_;
  }
  // The old rows are freed outside the lock.
  old.clear();
  listChanged_.Notify({Kind::AllRowsDeleted, generation, 0, 0, 0});
}

void ReportList::ReplaceAllRows(std::vector<Row> rows) {
  // The count is taken before the rows are moved into Pack.
  const int count = static_cast<int>(rows.size());
  std::vector<PackedRow> packed = Pack(std::move(rows));
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    packed.swap(rows_);
    generation = ++generation_;
  }
  packed.clear();  // the old rows, freed outside the lock
  listChanged_.Notify({Kind::RowsReplaced, generation, 0, 0, count});
}

void ReportList::EnsureVisible(int row) {
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    // The range check and the generation read share one lock, so the notification names a row of
    // that generation.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    generation = generation_;
  }
  listChanged_.Notify({Kind::ScrolledTo, generation, row, 0, 0});
}

std::vector<ReportList::Row> ReportList::Rows() const {
  std::lock_guard lock(mutex_);
  std::vector<Row> rows;
  rows.reserve(rows_.size());
  for (const PackedRow& row : rows_) rows.push_back(row.Unpack(columns_.size()));
  return rows;
}

std::vector<std::string> ReportList::ColumnTexts(int column) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  if (column < 0 || column >= ColumnCount()) return texts;
  texts.reserve(rows_.size());
  for (const PackedRow& row : rows_) texts.emplace_back(row.Cell(column, columns_.size()));
  return texts;
}

}  // namespace corvane::ui
