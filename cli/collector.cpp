#include "cli/collector.h"

#include <chrono>
#include <optional>
#include <stdexcept>

#include "cli/bounded_input.h"
#include "cli/collector_inputs.h"
#include "cli/filter_list_fetch.h"
#include "cli/input_text.h"
#include "cli/message_text.h"
#include "cli/promotion_step.h"
#include "cli/row_stream.h"
#include "cli/run_display.h"
#include "cli/run_end.h"
#include "cli/run_watch.h"
#include "cli/wait_loop.h"
#include "engine/collection_run.h"
#include "sim/sandbox_configuration.h"
#include "sim/sandbox_server.h"
#include "sim/sandbox_sign_in.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "web/cookie_text.h"

namespace corvane::cli {

namespace {

// Runs the collection and watches it from this thread until its end: status texts or the
// progress line on stderr, rows on stdout, a stop signal stops it. Returns its last report.
state::RunReport WatchRun(state::SharedState& state, WaitLoop& loop, RunWatch& watch,
                          RunDisplay& display, RowStream& stream, bool otherOutputs,
                          const CollectorIo& io) {
  const auto onStdoutFailure = [&] {
    // A closed pipe (as with "| head") means the reader has had enough; without another
    // output there is nobody left to collect for.
    if (stream.ClosedPipe() || !otherOutputs) engine::StopCollection(state);
  };
  const auto show = [&] {
    display.ShowStatusTexts(watch.TakeChanges());
    const bool clearFirst = display.OnTerminal() && io.outputOnTerminal && stream.HasNewRows();
    if (clearFirst) display.ClearProgress();
    if (!stream.WriteNewRows()) onStdoutFailure();
    display.DrawProgress(state.LastRunReport(), clearFirst);
  };
  // (On a terminal the line's clock is redrawn even while nothing happens.)
  loop.WaitUntil(
      [&] { return state.LastRunReport().finished; }, [&](int) { engine::StopCollection(state); },
      show, display.OnTerminal() ? std::optional(std::chrono::milliseconds(100)) : std::nullopt);
  // The worker has published its end, its last step but one: the join is short.
  engine::JoinCollection(state);
  watch.Detach();
  display.ShowStatusTexts(watch.TakeChanges());
  display.ClearProgress();
  if (!stream.WriteNewRows()) onStdoutFailure();
  return state.LastRunReport();
}

}  // namespace

int RunCollector(const CollectorOptions& options, CollectorIo& io) {
  try {
    CollectorInputs inputs = ReadCollectorInputs(options, io);
    const std::string promotionTemplate = options.promote ? ReadPromotionTemplate(options, io) : "";
    // The form outlives the shared state, whose destructor stops and joins a run still going.
    state::MainForm form;
    FillForm(options, inputs, form);

    std::optional<sim::SandboxServer> sandbox;
    if (options.sandbox) {
      sandbox.emplace();
      sandbox->Start();
      sim::PointAtSandbox(inputs.configuration, *sandbox);
    }
    state::SharedState state(inputs.configuration);
    if (sandbox) {
      inputs.cookies = sim::SignInToSandbox(*sandbox, state.webClient);
      if (inputs.cookies.empty()) {
        return ExitWith(io.err, "signing in to the sandbox failed", kExitFailed);
      }
    }
    state.sessionCookies = inputs.cookies;
    state.sessionToken = web::CookieValue(inputs.cookies, "_tb_token_").value_or("");
    if (state.sessionToken.empty()) {
      throw BadInput("the session cookies hold no _tb_token_ entry");
    }

    const auto started = RunDisplay::Clock::now();
    WaitLoop loop(io.signals);
    RunWatch watch(loop);
    watch.Attach(state, form);
    RunDisplay display(io, options.quiet, started);
    RowStream stream(form.超级列表框_采集宝贝, io.out, RowsOnStandardOutput(options),
                     OutputColumns(options));
    if (options.fetchFilterList) {
      if (auto exitCode =
              FetchFilterList(state.configuration, form, loop, watch, display, io.err)) {
        return *exitCode;
      }
    }

    form.按钮_开始采集.SetClickHandler([&] { engine::StartCollection(state, form); });
    form.按钮_开始采集.Click();
    if (!state.workerThreadHandle) {
      return ExitWith(io.err, "the collection could not be started", kExitFailed);
    }
    const bool otherOutputs = options.linksFile || options.csvFile || options.promoFile;
    // Rows to be converted are printed once they carry their links.
    stream.SetHeld(options.promote);
    const state::RunReport report = WatchRun(state, loop, watch, display, stream, otherOutputs, io);
    PromotionEnd promotion;
    if (options.promote && !loop.StopSignal()) {
      promotion = PromoteCollectedRows(options, promotionTemplate, state, form, loop, io.err);
    }
    stream.SetHeld(false);
    stream.WriteNewRows();
    const RunEnd end{report, loop.StopSignal(),
                     std::chrono::duration<double>(RunDisplay::Clock::now() - started).count()};
    const int exitCode = FinishRun(options, form.超级列表框_采集宝贝, stream, end, io.err);
    if (exitCode != kExitFinished || promotion.exitCode == kExitFinished) return exitCode;
    return ExitWith(io.err, promotion.reason, promotion.exitCode);
  } catch (const StoppedWhileReading& stopped) {
    return ExitWith(io.err,
                    "stopped by " + SignalName(stopped.signal) +
                        " while reading the inputs; nothing was collected",
                    128 + stopped.signal);
  } catch (const BadInput& problem) {
    return ExitWith(io.err, problem.what(), kExitBadInput);
  } catch (const std::runtime_error& problem) {  // e.g. the sandbox could not bind a port
    return ExitWith(io.err, problem.what(), kExitFailed);
  }
}

}  // namespace corvane::cli
