/*
 * Builds the shared state and keeps its run settings and latest report, each under its own mutex.
 */
#include "state/shared_state.h"

namespace corvane::state {

// The initialisers read this->configuration, the member, because the parameter has already been
// moved into it. The lambda reads the settings of the moment, so a changed stall limit reaches the
// next request.
SharedState::SharedState(Configuration configuration,
                         std::shared_ptr<platform::HttpTransport> transport)
    : configuration(std::move(configuration)),
      webClient(
          std::move(transport),
          platform::TransferLimits{&stopSignal, this->configuration.runSettings.searchStallLimit,
                                   this->configuration.maxAnswerBytes},
          [this] { return CurrentRunSettings().searchStallLimit; }),
      runSettings_(this->configuration.runSettings) {}

SharedState::~SharedState() {
  stopSignal.Set();
  platform::JoinThread(workerThreadHandle);
}

RunSettings SharedState::CurrentRunSettings() const {
  std::lock_guard lock(settingsMutex_);
  return runSettings_;
}

void SharedState::SetRunSettings(const RunSettings& settings) {
  std::lock_guard lock(settingsMutex_);
  runSettings_ = settings;
}

RunReport SharedState::LastRunReport() const {
  std::lock_guard lock(reportMutex_);
  return runReport_;
}

void SharedState::SetRunReport(const RunReport& report) {
  {
    std::lock_guard lock(reportMutex_);
    runReport_ = report;
  }
  // Observers are told after the lock is released, so one may call LastRunReport without deadlock.
  runReportChanged_.Notify(report);
}

}  // namespace corvane::state
