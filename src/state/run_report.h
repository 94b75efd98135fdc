// What a collection run publishes beside its rows: where it is (keyword i of n, page p of the
// keyword's plan), what it has collected and asked for, how many pages failed (and whether the
// session was the cause), and its state. Readers take a snapshot (SharedState::LastRunReport)
// whenever SharedState::RunReportChanged tells them, instead of reading status texts.
#pragma once

#include <string>
#include <vector>

#include "state/page_failure.h"

namespace corvane::state {

// A run's state. A state added later (a run waiting for the user, say) goes beside these;
// readers that only wait for the end look at RunReport::finished.
enum class RunState {
  NotStarted,  // no run has been started on this shared state
  Running,     // from the start button's click to the last status text
  Paused,      // waiting for a person: signed out or a check (pausedFor says which)
  Stopped,     // ended by StopCollection before its last page
  Finished,    // ended after every keyword's plan
};

struct RunReport {
  RunState runState = RunState::NotStarted;
  // Running, or paused for a person: not yet ended.
  bool Going() const { return runState == RunState::Running || runState == RunState::Paused; }

  // The keyword being collected: its 1-based place among the keywords of the box (0 before the
  // first) and its text as in the box (CP936).
  int keyword = 0;
  int keywordCount = 0;
  std::string keywordText;

  // The keyword's pages: the one being asked for (it stays when its answer is in; 0 before the
  // keyword's first request), how many of them are through (answered, failed or cut short by a
  // stop), and the last page of the keyword's plan (0 while unknown: page 1's answer fixes it).
  long long page = 0;
  long long keywordPagesDone = 0;
  long long lastPage = 0;

  int rows = 0;  // rows in the result list when the report was published

  int pagesRequested = 0;  // of the whole run, counted when their answer (or failure) is in
  // Pages without a usable answer after every try: no answer at all (refused, reset, stalled,
  // too big), an answer that is not a JSON object, one whose "ok" is false, a busy answer, a
  // check. A page asked again counts once. Counts the session's too.
  int pagesFailed = 0;
  // Of those, the pages whose answer said the session is not signed in.
  int pagesFailedForSession = 0;
  // The failed pages by kind, in the order the kinds were first met.
  std::vector<FailureCount> failures;

  // The latest answer of any try, as classified; with kCheckRequired, where a person passes
  // the check (empty when the answer named no page). What a run waiting for the user needs.
  AnswerKind lastAnswer = AnswerKind::kNone;
  std::string checkUrl;  // CP936
  // The page being asked has been asked again this many times; the whole run's retries.
  int attempt = 0;
  int retries = 0;
  // Why the run waits for a person (kSignedOut or kCheckRequired) while it is Paused; it stays
  // set when the run is stopped during the wait, and is kNone again once the run resumes.
  AnswerKind pausedFor = AnswerKind::kNone;
  int pauses = 0;         // how often the run waited for a person and went on
  bool stopped = false;   // the run was stopped before its last page (runState Stopped)
  bool finished = false;  // the worker has written its last status text (Stopped or Finished)
};

}  // namespace corvane::state
