// Whole collection runs against the embedded sandbox, as the end-to-end tests take them: the
// sandbox on loopback, a session signed in there, the main window's form filled, and the run
// taken to its end with everything a run leaves behind (rows, report, end text, cookies).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/collection_run.h"
#include "sim/sandbox_server.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "support/temp_dir.h"
#include "ui/report_list.h"

namespace corvane::testing {

// What one run left in the form and the state once its worker was joined.
struct RunOutcome {
  std::vector<ui::ReportList::Row> rows;
  state::RunReport report;
  std::string endText;  // status part 0 after the run (CP936)
  std::string cookies;  // the session's cookie text after the run
};

class SandboxRunTest : public ::testing::Test {
 protected:
  // Starts the sandbox; a derived SetUp may change the configuration afterwards.
  void SetUp() override;
  // The sandbox waits for open connections when it stops.
  void TearDown() override;

  // A shared state on this configuration, signed in with a fresh sandbox session.
  std::unique_ptr<state::SharedState> SignedInState();
  // The form for a run of the keywords (UTF-8, one per line) with the given page count and
  // no filter keywords (the initial form has some).
  static std::unique_ptr<state::MainForm> Form(std::string_view keywordLines,
                                               std::string_view pages);
  // Runs the keywords to the end, within a generous bound, and checks that the run ended as
  // every run ends: the start button enabled again and the end text naming the report.
  RunOutcome Run(std::string_view keywordLines, std::string_view pages);

  TempDir dir;
  // How far the sandbox's clock runs ahead of the steady clock: a test moves it on to make
  // a session lapse at a moment of its choosing.
  std::atomic<std::chrono::steady_clock::duration> clockAhead{};
  sim::SandboxServer sandbox{sim::SandboxOptions{
      .clock = [this] { return std::chrono::steady_clock::now() + clockAhead.load(); }}};
  state::Configuration configuration;
};

}  // namespace corvane::testing
