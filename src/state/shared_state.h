// The process-wide values that the collection, the filter and the export share. Program entry
// creates one SharedState and hands it to the code that uses it; nothing is global.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http_transport.h"
#include "platform/stop_signal.h"
#include "platform/thread.h"
#include "state/configuration.h"
#include "state/result_columns.h"
#include "state/run_pause.h"
#include "state/run_report.h"
#include "state/run_settings.h"
#include "state/seen_item_set.h"
#include "ui/observers.h"
#include "web/web_client.h"

namespace corvane::state {

class SharedState {
 public:
  explicit SharedState(
      Configuration configuration = {},
      std::shared_ptr<platform::HttpTransport> transport = platform::CurlTransport());
  // Stops and joins a run that is still going, so no worker outlives the state it works on.
  // (The form a run works on must outlive it as well: its owner stops and joins the run
  // before destroying the form.)
  ~SharedState();
  SharedState(const SharedState&) = delete;
  SharedState& operator=(const SharedState&) = delete;

  const Configuration configuration;

  // Written by the sign-in before the main window opens; during a run only its worker reads
  // the token and rewrites the cookies (each answer's Set-Cookie pairs are merged in). While
  // the run is paused (runPause) its worker does not touch them, and it takes the session
  // handed to Resume itself.
  std::string sessionCookies;
  std::string sessionToken;

  SeenItemSet seenItems;  // thread-safe on its own

  // Where a run waits for a person (RunSettings::pauseForPerson); thread-safe.
  RunPause runPause;

  // The settings the next run starts with: the configuration's until changed (the window's
  // settings dialog), kept for the program's life. Thread-safe.
  RunSettings CurrentRunSettings() const;
  void SetRunSettings(const RunSettings& settings);

  // Set to stop the current run: the worker checks it between pages and keywords, and the
  // search transfer in flight is aborted at once. Cleared when a run starts.
  platform::StopSignal stopSignal;

  // Every request of this client is bounded by the run settings' stall limit of the moment
  // and the configuration's size limit, and aborted by stopSignal.
  const web::WebClient webClient;

  // Held while one answer's rows are appended and while a filter rebuilds the list,
  // so the list, its column mirrors and the page count always change page by page, never
  // interleaved. Whoever holds it may notify list observers, which must not take it again.
  std::mutex resultsMutex;
  ResultColumns resultColumns;  // the list's column mirrors, guarded by resultsMutex
  std::string totalPagesText;   // guarded by resultsMutex

  // The report of the latest run, published by the run at each keyword's start, before each
  // request, after each answer and at its end. Thread-safe.
  RunReport LastRunReport() const;
  // Replaces the report, then tells RunReportChanged's observers (on the calling thread).
  void SetRunReport(const RunReport& report);
  // Observers see the report just published; a reader may as well pull LastRunReport().
  ui::Observers<RunReport>& RunReportChanged() { return runReportChanged_; }

  // The worker of the latest run; joined before the next run replaces it, and before the
  // shared state goes (see engine::JoinCollection). Touched by the UI thread only.
  platform::ThreadHandle workerThreadHandle;

 private:
  mutable std::mutex settingsMutex_;
  RunSettings runSettings_;
  mutable std::mutex reportMutex_;
  RunReport runReport_;
  ui::Observers<RunReport> runReportChanged_;
};

}  // namespace corvane::state
