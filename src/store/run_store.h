// The run store: one SQLite file (data/corvane.db in the program directory) that keeps every
// run (its form values, start and end, outcome, the page it reached), each page's answer as it
// came (every field of every item), every kept row (its cells and its item's place in its
// page's answer), in list order, and each item's history across runs (known by its auctionId,
// or by its link when it has none).
//
// Durability. WAL journal, one transaction per page. Commits run with synchronous=NORMAL (no
// fsync of their own: a killed process loses nothing committed), and once a second has passed
// since the last sync a commit runs with synchronous=FULL, which syncs the journal and every
// commit before it; the run's end is always synced. A power cut so loses
// the pages committed since the last sync (those of the last second while pages keep coming)
// and never leaves a corrupt file.
//
// One program at a time: the file is locked for as long as the store is open (exclusive
// locking mode), so a second Corvane on the same folder fails to open it and runs without.
//
// Threading contract. Every operation is one step under the store's own lock.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/collection_run.h"
#include "engine/run_form_values.h"
#include "state/configuration.h"
#include "state/run_recorder.h"
#include "store/sqlite_connection.h"
#include "ui/report_list.h"

namespace corvane::store {

// The store of a program directory: data/corvane.db.
std::filesystem::path RunStoreFile(const state::Configuration& configuration);

struct RunSummary {
  long long id = 0;
  std::string started;   // local time, "YYYY-MM-DD HH:MM:SS"
  std::string ended;     // empty while the run has not ended
  std::string outcome;   // running, stopped, finished, failed (finished with failed pages)
  std::string keywords;  // the keyword box (CP936)
  long long rows = 0;
  long long pagesFailed = 0;
  bool newOnly = false;
  // Neither finished nor failed: the run can be continued.
  bool Unfinished() const { return outcome == "running" || outcome == "stopped"; }
};

// A kept run, as far as it got: what a continued run starts from.
struct StoredRun {
  RunSummary summary;
  engine::FormValues formValues;
  std::vector<ui::ReportList::Row> rows;   // in list order, as the list showed them
  std::vector<std::string> droppedTitles;  // seen titles of the items left out
  engine::ResumePoint resumeAt;
};

// Test equipment: a store that fills up (SQLITE_FULL) once the file holds this many pages, as
// on a full disk; a call inside each page's transaction, just before it commits.
struct StoreLimits {
  long long maxPageCount = 0;  // 0: no limit of ours
  std::function<void()> beforePageCommit{};
};

class RunStore {
 public:
  // Opens the file, creating it and its folder when missing. Throws StoreError (the text says
  // what went wrong) when the file cannot be made, is not a database, is another program's
  // database, or is held by another Corvane; an existing file is never replaced.
  explicit RunStore(const std::filesystem::path& file, StoreLimits limits = {});
  ~RunStore();
  RunStore(const RunStore&) = delete;
  RunStore& operator=(const RunStore&) = delete;

  const std::filesystem::path& File() const { return file_; }

  // A new run with its form values; returns its id.
  long long BeginRun(const engine::FormValues& values, bool newOnly);
  // The run goes on: its outcome is "running" again until it ends.
  void ContinueRun(long long run);
  // One page in one transaction: the run's progress, the page's rows (from list position
  // `firstPosition` on) and their items' history, the titles left out.
  void KeepPage(long long run, const state::KeptPage& page, long long firstPosition);
  void EndRun(long long run, const state::RunReport& report);

  // The keys of the items that runs before `run` collected (a run's items join the history
  // when it ends, or here when it never ended).
  std::unordered_set<std::string> ItemsCollectedBefore(long long run);
  // The runs, oldest first.
  std::vector<RunSummary> Runs();
  std::optional<RunSummary> LatestRun();
  std::optional<RunSummary> Summary(long long run);
  StoredRun LoadRun(long long run);

  // The JSON object (UTF-8) of the item of the run's row at list position `position`, read
  // from its page's answer as it came; empty when there is no such row.
  std::string ItemJson(long long run, long long position);

  // The runs that kept the item, in order (empty: never collected).
  std::vector<long long> RunsOfItem(const std::string& itemKey);

  // The program's own choices kept from one start to the next (the chosen ad zone, say), by
  // name; a name never kept has none.
  std::optional<std::string> Setting(const std::string& name);
  void KeepSetting(const std::string& name, const std::string& value);

 private:
  struct Statements;
  // Makes the run's kept items part of the history. Inside a transaction, under the lock.
  void FoldItems(long long run);
  std::filesystem::path file_;
  StoreLimits limits_;
  std::mutex mutex_;
  std::unique_ptr<SqliteConnection> db_;
  std::unique_ptr<Statements> statements_;
  std::chrono::steady_clock::time_point lastSync_{};
};

}  // namespace corvane::store
