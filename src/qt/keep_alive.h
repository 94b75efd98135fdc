// Keeps an idle session signed in: while the main window is open with a session and no run
// goes, the publisher site's context service is asked every few minutes, as the platform's own
// clients do. The call runs off the UI thread; cookies the answer renews join the session, and
// a lapsed session shows in status part 0.
//
// Threading contract: UI thread only; the call runs on a thread of its own, which the
// destructor cuts off and joins. The session is copied for the call and written back on the UI
// thread only if no run started and nobody changed it meanwhile.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <string>
#include <thread>

#include "auth/session_check.h"
#include "platform/stop_signal.h"
#include "state/main_form.h"
#include "state/shared_state.h"

namespace corvane::qt {

class KeepAlive : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kPeriod = std::chrono::minutes(5);

  KeepAlive(state::SharedState& state, state::MainForm& form, QObject* parent = nullptr);
  ~KeepAlive() override;

  // From now on every `period` (the first call one period later).
  void SetPeriod(std::chrono::milliseconds period);
  // Asks at once, unless a run goes, there is no session or a call is still out; true when a
  // call went out.
  bool Ping();

 Q_SIGNALS:
  // A call came back (with no answer too); `check` is an auth::SessionCheck.
  void answered(int check);

 private:
  bool RunGoing() const;
  void Answer(const std::string& sentCookies, std::string cookies, auth::SessionCheck check);

  state::SharedState& state_;
  state::MainForm& form_;
  QTimer timer_;
  platform::StopSignal stop_;
  std::thread call_;
  bool calling_ = false;
};

}  // namespace corvane::qt
