#include "cli/collector.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "cli/bounded_input.h"
#include "cli/collector_inputs.h"
#include "cli/collector_store.h"
#include "cli/filter_list_fetch.h"
#include "cli/input_text.h"
#include "cli/message_text.h"
#include "cli/promotion_step.h"
#include "cli/row_stream.h"
#include "cli/run_display.h"
#include "cli/run_end.h"
#include "cli/run_pause_watch.h"
#include "cli/run_watch.h"
#include "cli/store_test_hooks.h"
#include "cli/wait_loop.h"
#include "engine/collection_run.h"
#include "sim/sandbox_configuration.h"
#include "sim/sandbox_server.h"
#include "sim/sandbox_sign_in.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "store/run_restore.h"
#include "web/cookie_text.h"

namespace corvane::cli {

namespace {

constexpr std::chrono::milliseconds kRedraw{100};

// Runs the collection and watches it from this thread until its end: status texts or the
// progress line on stderr, rows on stdout, a stop signal stops it. Returns its last report.
state::RunReport WatchRun(state::SharedState& state, WaitLoop& loop, RunWatch& watch,
                          RunDisplay& display, RowStream& stream, RunPauseWatch& pauses,
                          bool otherOutputs, const std::function<void()>& showStoreProblem,
                          const CollectorIo& io) {
  const auto onStdoutFailure = [&] {
    // A closed pipe (as with "| head") means the reader has had enough; without another
    // output there is nobody left to collect for.
    if (stream.ClosedPipe() || !otherOutputs) engine::StopCollection(state);
  };
  const auto show = [&] {
    showStoreProblem();
    display.ShowStatusTexts(watch.TakeChanges());
    const bool clearFirst = display.OnTerminal() && io.outputOnTerminal && stream.HasNewRows();
    if (clearFirst) display.ClearProgress();
    if (!stream.WriteNewRows()) onStdoutFailure();
    const state::RunReport report = state.LastRunReport();
    pauses.Update(PauseOfRun(report), state, [&] { display.ClearProgress(); });
    display.DrawProgress(report, clearFirst);
  };
  // (On a terminal the line's clock is redrawn even while nothing happens; a paused run's
  // cookie file is looked at as often.)
  std::optional<std::chrono::milliseconds> tick = pauses.Tick();
  if (display.OnTerminal()) tick = std::min(tick.value_or(kRedraw), kRedraw);
  loop.WaitUntil([&] { return state.LastRunReport().finished; },
                 [&](int) { engine::StopCollection(state); }, show, tick);
  // The worker has published its end, its last step but one: the join is short.
  engine::JoinCollection(state);
  watch.Detach();
  showStoreProblem();
  display.ShowStatusTexts(watch.TakeChanges());
  display.ClearProgress();
  if (!stream.WriteNewRows()) onStdoutFailure();
  return state.LastRunReport();
}

}  // namespace

int RunCollector(const CollectorOptions& options, CollectorIo& io) {
  try {
    if (options.history) return PrintRunHistory(ReadConfiguration(options), io);
    CollectorInputs inputs = ReadCollectorInputs(options, io);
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
    state.sessionToken = SessionToken(inputs.cookies);

    // The run store, and the kept run that --resume continues.
    const std::optional<KillMoment> killMoment = KillMomentFromEnvironment();
    const store::StoreLimits limits = StoreTestLimits(killMoment);
    ui::Subscription killWatch;
    std::shared_ptr<store::RunStore> runStore;
    if (!options.noStore) runStore = OpenRunStore(state.configuration, limits, io.err);
    std::optional<store::StoredRun> resumed;
    if (options.resume) {
      if (!runStore) return ExitWith(io.err, "--resume needs the run store", kExitFailed);
      const std::optional<store::RunSummary> latest = runStore->LatestRun();
      if (!latest || !latest->Unfinished()) {
        throw BadInput(
            "--resume: the latest run in " + Quoted(runStore->File()) +
            (latest ? " ended (" + latest->outcome + "); nothing to continue" : " does not exist"));
      }
      resumed = runStore->LoadRun(latest->id);
    }
    std::shared_ptr<store::StoreRecorder> recorder;
    if (runStore) {
      // Its problem is read from it (Problem()) as the run is watched.
      recorder = std::make_shared<store::StoreRecorder>(runStore);
      recorder->SetNewOnly(options.newOnly);
      state.runRecorder = recorder;
      if (killMoment) {
        state.runRecorder = ArmKillMoment(*killMoment, recorder, state, killWatch);
      }
    } else if (options.newOnly) {
      io.err << "corvane-cli: --new-only: without the run store every item is collected\n";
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

    // A signed-out session or a check waits at its page for fresh cookies (or is stopped
    // there: RunPauseWatch), so no page is lost to it.
    state::RunSettings settings = state.CurrentRunSettings();
    settings.pauseForPerson = true;
    state.SetRunSettings(settings);
    RunPauseWatch pauses(options, state.configuration, io);

    form.按钮_开始采集.SetClickHandler([&] { engine::StartCollection(state, form); });
    if (resumed) {
      store::ContinueStoredRun(*resumed, *recorder, state, form);
    } else {
      form.按钮_开始采集.Click();
    }
    if (!state.workerThreadHandle) {
      return ExitWith(io.err, "the collection could not be started", kExitFailed);
    }
    const bool otherOutputs = options.linksFile || options.csvFile || options.promoFile;
    // The store's one failure, told once, between the progress lines.
    bool problemTold = false;
    const auto showStoreProblem = [&] {
      if (problemTold || !recorder) return;
      const std::optional<std::string> problem = recorder->Problem();
      if (!problem) return;
      problemTold = true;
      display.ClearProgress();
      io.err << "corvane-cli: " << *problem << "\n" << std::flush;
    };
    // Rows to be converted are printed once they carry their links.
    stream.SetHeld(options.promote);
    const state::RunReport report =
        WatchRun(state, loop, watch, display, stream, pauses, otherOutputs, showStoreProblem, io);
    // A run stopped by a signal or at a pause (the session needs a person) is not converted.
    const state::AnswerKind runStoppedFor = pauses.StoppedFor();
    PromotionEnd promotion;
    if (options.promote && !loop.StopSignal() && runStoppedFor == state::AnswerKind::kNone) {
      promotion = PromoteCollectedRows(options, inputs.promotionTemplate, state, form, loop, pauses,
                                       io.err);
    }
    stream.SetHeld(false);
    stream.WriteNewRows();
    const RunEnd end{report, loop.StopSignal(),
                     std::chrono::duration<double>(RunDisplay::Clock::now() - started).count(),
                     runStoppedFor};
    const int exitCode = FinishRun(options, form.超级列表框_采集宝贝, stream, end, io.err);
    if (promotion.exitCode == kExitFinished) return exitCode;
    // An output not written outweighs failed pages, as it does for the run's own outputs.
    if (exitCode == kExitFinished || promotion.exitCode == kExitFailed) {
      return ExitWith(io.err, promotion.reason, promotion.exitCode);
    }
    // The run's own end decides the status; the conversion's end is said after it (but not
    // after a closed pipe, which ends the program quietly).
    if (exitCode == kExitClosedPipe) return exitCode;
    return ExitWith(io.err, promotion.reason, exitCode);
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
