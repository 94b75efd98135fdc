#include "cli/row_stream.h"

#include <cerrno>
#include <cstring>

#include "cli/output.h"
#include "state/result_columns.h"

namespace corvane::cli {

RowStream::RowStream(const ui::ReportList& list, std::ostream& out, bool rowsEnabled,
                     std::vector<int> columns)
    : list_(list),
      out_(out),
      enabled_(rowsEnabled),
      columns_(columns.empty() ? state::DefaultColumns() : std::move(columns)),
      generation_(list.Extent().generation) {}

bool RowStream::WriteNewRows() {
  if (!enabled_ || failed_ || held_) return !failed_;
  const ui::ReportListExtent extent = list_.Extent();
  // The run starts a new generation when it empties the list; within one generation rows are
  // only appended (the collector runs no keyword filter), so the written rows stay valid.
  if (extent.generation != generation_) {
    generation_ = extent.generation;
    written_ = 0;
  }
  if (extent.rowCount <= written_) return true;
  // The columns asked for: columns kept for other uses are not printed.
  const std::vector<int>& columns = columns_;
  Rows rows;
  rows.reserve(static_cast<std::size_t>(extent.rowCount - written_));
  for (int r = written_; r < extent.rowCount; ++r) {
    auto& row = rows.emplace_back();
    for (const int c : columns) row.push_back(list_.Cell(r, c));
  }
  written_ = extent.rowCount;
  return Write(TabSeparatedText(rows));
}

bool RowStream::HasNewRows() const {
  const ui::ReportListExtent extent = list_.Extent();
  return enabled_ && !failed_ && !held_ &&
         (extent.generation != generation_ || extent.rowCount > written_);
}

bool RowStream::Write(const std::string& bytes) {
  if (failed_) return false;
  errno = 0;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out_.flush();
  if (!out_) {
    failed_ = true;
    error_ = errno;
  }
  return !failed_;
}

bool RowStream::ClosedPipe() const {
  return failed_ && error_ == EPIPE;
}

std::string RowStream::ErrorText() const {
  return error_ ? std::strerror(error_) : "write error";
}

}  // namespace corvane::cli
