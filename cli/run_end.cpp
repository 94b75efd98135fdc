/*
 * Runs once after the run ends. It writes the link and CSV outputs, either into their files or
 * through the row stream when the path is the standard stream marker. It then prints a summary
 * line unless quiet and maps the outcome to an exit code. FinishRun checks causes in a fixed
 * order, and the first match decides the code: write failures, a quietly closed pipe, a stop
 * signal, a stop at a pause, pages failed for the session, other failed pages, and finally
 * success.
 */
#include "cli/run_end.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "export/link_export.h"
#include "export/table_export.h"
#include "platform/files.h"

namespace corvane::cli {

namespace {

namespace fs = std::filesystem;

// A path names standard output only when it equals kStandardStream; an absent path never does.
bool IsStandardStream(const std::optional<fs::path>& path) {
  return path && *path == kStandardStream;
}

// The failures of the outputs' writes.
std::vector<std::string> WriteOutputs(const CollectorOptions& options, const ui::ReportList& list,
                                      RowStream& stream) {
  std::vector<std::string> failures;
  if (options.linksFile) {
    if (IsStandardStream(options.linksFile)) {
      // The return value is not checked here: the stream's failed state is examined once, after
      // both outputs have been written.
      stream.Write(exports::LinkExportText(list));
    } else if (!exports::WriteLinkExport(*options.linksFile, list)) {
      failures.push_back("writing the links file " + Quoted(*options.linksFile) + " failed");
    }
  }
  if (options.csvFile) {
    const std::string csv = exports::TableCsvText(list, OutputColumns(options));
    if (IsStandardStream(options.csvFile)) {
      stream.Write(csv);
    } else if (!platform::WriteWholeFile(*options.csvFile, csv)) {
      failures.push_back("writing the CSV file " + Quoted(*options.csvFile) + " failed");
    }
  }
  // A closed pipe is kept out of the failures so that FinishRun can end quietly on it. Any other
  // stream error becomes a message.
  if (stream.Failed() && !stream.ClosedPipe()) {
    failures.push_back("writing standard output failed: " + stream.ErrorText());
  }
  return failures;
}

// The failed pages by kind, " (1 stalled, 1 HTTP status 502)"; nothing without failures.
std::string FailureKinds(const state::RunReport& report) {
  const std::string kinds = state::FailureCountsText(report.failures);
  // Wraps non-empty text in parentheses with a leading space, so it can follow the failed count
  // directly.
  return kinds.empty() ? kinds : " (" + kinds + ")";
}

// "corvane-cli: [stopped: ]R rows, P pages, F failed[ (kinds)], S s[, where each output
// went]".
std::string Summary(const CollectorOptions& options, const RunEnd& end) {
  char time[32];
  // One decimal place, so 12.34 seconds prints as 12.3.
  std::snprintf(time, sizeof time, "%.1f", end.seconds);
  std::string where;
  const auto place = [&](const char* what, const std::optional<fs::path>& path) {
    if (!path) return;
    where += std::string(", ") + what +
             (IsStandardStream(path) ? std::string(" on stdout") : " in " + Quoted(*path));
  };
  // When the links or the CSV take stdout, the rows are not reported as going there.
  if (RowsOnStandardOutput(options)) where += ", rows on stdout";
  place("links", options.linksFile);
  place("CSV", options.csvFile);
  const state::RunReport& report = end.report;
  return std::string("corvane-cli: ") + (report.stopped ? "stopped: " : "") +
         Counted(report.rows, "row") + ", " + Counted(report.pagesRequested, "page") + ", " +
         std::to_string(report.pagesFailed) + " failed" + FailureKinds(report) +
         (report.pauses > 0 ? ", " + Counted(report.pauses, "pause") : "") + ", " + time + " s" +
         where + "\n";
}

}  // namespace

bool RowsOnStandardOutput(const CollectorOptions& options) {
  return !IsStandardStream(options.linksFile) && !IsStandardStream(options.csvFile);
}

int FinishRun(const CollectorOptions& options, const ui::ReportList& list, RowStream& stream,
              const RunEnd& end, std::ostream& err) {
  const std::vector<std::string> writeFailures = WriteOutputs(options, list, stream);
  // A closed pipe ends the program quietly, as it ends other tools.
  if (stream.ClosedPipe() && writeFailures.empty()) return kExitClosedPipe;

  // The summary is printed before the failure lines, so a failure message is the last line on
  // stderr.
  if (!options.quiet) err << Summary(options, end);
  for (const std::string& failure : writeFailures) err << "corvane-cli: " << failure << "\n";
  if (!writeFailures.empty()) return kExitFailed;
  const state::RunReport& report = end.report;
  // Follows the shell convention of 128 plus the signal number: SIGINT (2) gives 130 and SIGTERM
  // (15) gives 143.
  if (end.stopSignal) {
    return ExitWith(
        err, "stopped by " + SignalName(end.stopSignal) + "; the rows collected so far are written",
        128 + end.stopSignal);
  }
  // A stop at a pause chooses between two codes by its cause. Signed out gives kExitNotSignedIn;
  // any other cause gives kExitCheckRequired. The message names the keyword and page from the
  // report.
  if (end.stoppedFor != state::AnswerKind::kNone) {
    const bool signedOut = end.stoppedFor == state::AnswerKind::kSignedOut;
    return ExitWith(
        err,
        std::string(signedOut ? "the session is not signed in" : "the platform asks for a check") +
            ": the run stopped at keyword " + std::to_string(report.keyword) + ", page " +
            std::to_string(report.page) + "; " + (signedOut ? "sign in again" : "pass the check") +
            ", give fresh cookies and run again (the rows so far are written)",
        signedOut ? kExitNotSignedIn : kExitCheckRequired);
  }
  // Checked before the general failed count, so a run with both kinds of failed page exits with
  // kExitNotSignedIn.
  if (report.pagesFailedForSession > 0) {
    return ExitWith(err,
                    std::to_string(report.pagesFailedForSession) + " of " +
                        Counted(report.pagesRequested, "page") +
                        " failed because the session is not signed in: sign in again and "
                        "give fresh cookies",
                    kExitNotSignedIn);
  }
  if (report.pagesFailed > 0) {
    return ExitWith(err,
                    std::to_string(report.pagesFailed) + " of " +
                        Counted(report.pagesRequested, "page") + " failed" + FailureKinds(report) +
                        "; the rows of the other pages are written",
                    kExitPagesFailed);
  }
  // Success writes no reason line. The flush makes sure the summary reaches stderr before the code
  // is returned.
  err << std::flush;
  return kExitFinished;
}

}  // namespace corvane::cli
