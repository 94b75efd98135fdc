/*
 * Packs a row's cells into one string joined by kCellSeparator for the store, and unpacks such a
 * string into a row whose strings are reused.
 */
#include "state/run_recorder.h"

namespace corvane::state {

std::string JoinCells(const ui::ReportList::Row& cells) {
  // Starting from the cell count adds room for every separator, with one byte to spare.
  std::size_t size = cells.size();
  for (const std::string& cell : cells) size += cell.size();
  std::string joined;
  joined.reserve(size);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c) joined += kCellSeparator;
    joined += cells[c];
  }
  return joined;
}

void SplitCells(std::string_view joined, ui::ReportList::Row& cells) {
  std::size_t count = 0;
  for (std::size_t from = 0;; ++count) {
    const std::size_t at = joined.find(kCellSeparator, from);
    const std::string_view cell =
        joined.substr(from, at == std::string_view::npos ? at : at - from);
    if (count < cells.size()) {
      cells[count].assign(cell);
    } else {
      cells.emplace_back(cell);
    }
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  // A string with k separators gives k+1 cells, so a longer row left from earlier is cut back; an
  // empty string gives one empty cell.
  cells.resize(count + 1);
}

}  // namespace corvane::state
