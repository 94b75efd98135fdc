// What stderr shows while the collector works. Off a terminal: the status texts, one per line,
// each part's text once until it changes. On a terminal: one progress line made from the run's
// published report (keyword, page of the plan, rows, failed pages, pages per second, time),
// redrawn in place. Nothing with --quiet. Main thread only.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/collector_io.h"
#include "cli/run_watch.h"
#include "state/run_report.h"

namespace corvane::cli {

class RunDisplay {
 public:
  using Clock = std::chrono::steady_clock;

  // `started`: when the collector began to work, for the pages per second and the time.
  RunDisplay(CollectorIo& io, bool quiet, Clock::time_point started);

  bool OnTerminal() const { return terminal_; }

  void ShowStatusTexts(std::vector<StatusChange> changes);

  // Redraws the progress line, at most every 100 ms unless `force`d; nothing before the first
  // keyword.
  void DrawProgress(const state::RunReport& report, bool force);

  // Clears the progress line, so that a row or a message can be written on its place.
  void ClearProgress();

 private:
  CollectorIo& io_;
  const bool terminal_;
  const bool statusLines_;
  const Clock::time_point started_;
  Clock::time_point lastDrawn_;
  std::string lastPrinted_[3];
};

}  // namespace corvane::cli
