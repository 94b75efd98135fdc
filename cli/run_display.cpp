/*
 * Decides once, at construction, which of two stderr modes applies, and writes only in that mode.
 * Off a terminal it prints status texts as whole lines. On a terminal it keeps one progress line
 * that is rewritten after a carriage return and erased to its end with ESC [K. Quiet turns both
 * modes off. ClearProgress lets callers blank the line before they write anything else.
 */
#include "cli/run_display.h"

#include "cli/output.h"
#include "cli/progress.h"
#include "text/charset.h"

namespace corvane::cli {

RunDisplay::RunDisplay(CollectorIo& io, bool quiet, Clock::time_point started)
    : io_(io),
      terminal_(!quiet && io.terminalColumns != nullptr),
      statusLines_(!quiet && !terminal_),
      started_(started) {}

void RunDisplay::ShowStatusTexts(std::vector<StatusChange> changes) {
  if (!statusLines_) return;
  for (auto& change : changes) {
    // Parts outside 0..2 are dropped because lastPrinted_ has only three slots. An unchanged text
    // is skipped, so a part prints again only when its text changes.
    if (change.part < 0 || change.part >= 3 || change.text == lastPrinted_[change.part]) continue;
    io_.err << TerminalText(text::Cp936ToUtf8(change.text)) << "\n";
    lastPrinted_[change.part] = std::move(change.text);
  }
  io_.err << std::flush;
}

void RunDisplay::DrawProgress(const state::RunReport& report, bool force) {
  if (!terminal_ || report.keyword == 0) return;
  const auto now = Clock::now();
  // Throttles redraws. lastDrawn_ starts at the clock's epoch, so the first draw always passes; a
  // report arriving 40 ms after the last draw is skipped unless forced.
  if (!force && now - lastDrawn_ < std::chrono::milliseconds(100)) return;
  lastDrawn_ = now;
  const Progress progress{.keyword = report.keyword,
                          .keywordCount = report.keywordCount,
                          .keywordText = TerminalText(text::Cp936ToUtf8(report.keywordText)),
                          .page = report.keywordPagesDone,
                          .plan = report.lastPage,
                          .rows = report.rows,
                          .pagesRequested = report.pagesRequested,
                          .pagesFailed = report.pagesFailed,
                          .seconds = std::chrono::duration<double>(now - started_).count()};
  io_.err << "\r" << ProgressLine(progress, io_.terminalColumns()) << "\x1b[K" << std::flush;
}

void RunDisplay::ClearProgress() {
  if (terminal_) io_.err << "\r\x1b[K" << std::flush;
}

}  // namespace corvane::cli
