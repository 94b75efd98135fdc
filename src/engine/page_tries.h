// A page asked until it is answered or has failed every try a run allows: a failed or busy
// answer is asked again after a backoff wait, each request waits for its turn under the run's
// pacing, and a stop cuts any wait at once. Only the last try's answer gives rows, so a page
// asked three times adds its rows (and sets the page count) once.
#pragma once

#include <functional>
#include <random>

#include "engine/answer_class.h"
#include "engine/request_pacing.h"
#include "engine/search_query.h"
#include "state/main_form.h"
#include "state/run_report.h"
#include "state/run_settings.h"
#include "state/shared_state.h"

namespace corvane::engine {

// The pauses of one run, made when it starts; used by its worker alone.
struct RunPauses {
  explicit RunPauses(const state::RunSettings& settings);
  state::RunSettings settings;
  RequestPacer pacer;
  std::mt19937 random;
};

// Asks for the page that `settings` describes (read anew for every try, so an edit of the
// form reaches the next try) and applies the last try's rows. Before each retry's wait the
// report (attempt, retries, the last answer) is published through `publish`. Returns the
// last try's class.
AnswerClass AskPage(const std::function<SearchSettings()>& settings, RunPauses& pauses,
                    state::SharedState& state, state::MainForm& form, state::RunReport& report,
                    const std::function<void()>& publish);

}  // namespace corvane::engine
