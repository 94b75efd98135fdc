// The rows on standard output: the result list streamed page by page as tab-separated lines,
// so that the output is useful while a run goes and survives an interruption; and whatever
// else goes to standard output (a link or CSV output given as "-"), written through the same
// check for a full disk or a closed pipe. Main thread only.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ui/report_list.h"

namespace corvane::cli {

class RowStream {
 public:
  // `rowsEnabled` false: the rows are not streamed (standard output holds another output).
  // `columns`: the list columns written (empty: the default ones).
  RowStream(const ui::ReportList& list, std::ostream& out, bool rowsEnabled,
            std::vector<int> columns = {});

  // Writes the rows appended since the last call; false once standard output has failed.
  bool WriteNewRows();

  // While held, WriteNewRows writes nothing; the rows wait for the release.
  void SetHeld(bool held) { held_ = held; }

  // Rows are waiting to be written.
  bool HasNewRows() const;

  // Writes `bytes` and flushes; false once standard output has failed.
  bool Write(const std::string& bytes);

  bool Failed() const { return failed_; }
  bool ClosedPipe() const;
  std::string ErrorText() const;

 private:
  const ui::ReportList& list_;
  std::ostream& out_;
  const bool enabled_;
  const std::vector<int> columns_;
  std::uint64_t generation_;
  int written_ = 0;
  bool failed_ = false;
  bool held_ = false;
  int error_ = 0;
};

}  // namespace corvane::cli
