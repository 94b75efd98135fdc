// What a collection run reports beyond its rows: how many pages it asked for, how many of
// them failed (and whether the session was the cause), and how it ended.
#pragma once

namespace corvane::state {

struct RunReport {
  int pagesRequested = 0;
  // Pages without a usable answer: no answer at all (refused, reset, stalled, too big), an
  // answer that is not a JSON object, or one whose "ok" is false. Counts the session's too.
  int pagesFailed = 0;
  // Of those, the pages whose answer said the session is not signed in.
  int pagesFailedForSession = 0;
  bool stopped = false;   // the run was stopped before its last page
  bool finished = false;  // the worker has written its last status text
};

}  // namespace corvane::state
