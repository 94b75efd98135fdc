/*
 * Keeps collection runs in one SQLite file: each run's form values, its kept pages with their raw
 * answers, its rows, dropped titles and progress, plus a history of item keys and named settings.
 * The constructor holds an exclusive lock on the file for the store's life, refuses a foreign or
 * newer file, and creates what is missing. A run goes through BeginRun, then KeepPage for each
 * page, then EndRun; ContinueRun reopens a stored run, and LoadRun reads one back together with
 * the point where it goes on. Each method after construction takes mutex_ around its queries;
 * FoldItems takes none, and ItemsCollectedBefore calls it under its own.
 */
#include "store/run_store.h"

#include <system_error>

#include "json/json_document.h"
#include "store/sqlite_statement.h"
#include "store/sqlite_transaction.h"
#include "text/charset.h"

namespace corvane::store {

namespace {

namespace fs = std::filesystem;

// Marks the file as a Corvane run store ("CRVN"), so another program's database is refused.
constexpr long long kApplicationId = 0x4352564E;
// Written into user_version on each open; a file whose user_version is higher is refused.
constexpr long long kSchemaVersion = 1;

// Every statement uses IF NOT EXISTS, so running the whole text on each open creates what is
// missing and leaves existing tables and their data alone.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS runs(
  id INTEGER PRIMARY KEY,
  started TEXT NOT NULL DEFAULT (datetime('now')),
  ended TEXT,
  outcome TEXT NOT NULL DEFAULT 'running',
  new_only INTEGER NOT NULL DEFAULT 0,
  keyword INTEGER NOT NULL DEFAULT 0,
  page INTEGER NOT NULL DEFAULT 0,
  last_page INTEGER NOT NULL DEFAULT 0,
  row_count INTEGER NOT NULL DEFAULT 0,
  pages_failed INTEGER NOT NULL DEFAULT 0,
  items_folded INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS run_form(
  run INTEGER NOT NULL, name TEXT NOT NULL, value BLOB NOT NULL,
  PRIMARY KEY(run, name)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS pages(
  run INTEGER NOT NULL, keyword INTEGER NOT NULL, page INTEGER NOT NULL,
  failed INTEGER NOT NULL, failed_for_session INTEGER NOT NULL, row_count INTEGER NOT NULL,
  answer BLOB NOT NULL, PRIMARY KEY(run, keyword, page));
CREATE TABLE IF NOT EXISTS rows(
  id INTEGER PRIMARY KEY, run INTEGER NOT NULL, keyword INTEGER NOT NULL,
  page INTEGER NOT NULL, item_key BLOB NOT NULL, item_index INTEGER NOT NULL,
  cells BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS dropped_titles(run INTEGER NOT NULL, title BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS dropped_titles_of_run ON dropped_titles(run);
CREATE TABLE IF NOT EXISTS settings(name TEXT PRIMARY KEY, value BLOB NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS items(
  item_key BLOB PRIMARY KEY, first_run INTEGER NOT NULL, last_run INTEGER NOT NULL,
  first_seen TEXT NOT NULL, last_seen TEXT NOT NULL) WITHOUT ROWID;
)";

// Gives the first column of the first result row as an integer, or 0 when the statement yields no
// row.
long long ReadPragma(SqliteConnection& db, const char* sql) {
  SqliteStatement statement(db, sql);
  return statement.Step() ? statement.Integer(0) : 0;
}

// The folder is made when missing; a file that cannot be made is the open's problem.
void MakeFolder(const fs::path& file) {
  // The error code takes any failure, so nothing is thrown here, and a folder that already exists
  // is no error.
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
}

}  // namespace

fs::path RunStoreFile(const state::Configuration& configuration) {
  return configuration.programDirectory / "data" / "corvane.db";
}

struct RunStore::Statements {
  // Prepared once for each store and reused by every KeepPage, which binds the parameters again
  // for each row and page.
  explicit Statements(SqliteConnection& db)
      : progress(db,
                 "UPDATE runs SET keyword = ?2, page = ?3, last_page = ?4, row_count = "
                 "row_count + ?5, pages_failed = pages_failed + ?6 WHERE id = ?1"),
        page(db, "INSERT OR REPLACE INTO pages VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
        // A row's id is its run and its list position, so a run's rows are one range of the
        // table, in order, with no index beside it.
        row(db, "INSERT OR REPLACE INTO rows VALUES ((?1 << 32) + ?2, ?1, ?3, ?4, ?5, ?6, ?7)"),
        dropped(db, "INSERT INTO dropped_titles VALUES (?1, ?2)") {}
  // Worked example: with run 3 at position 5, a row's id is 3·4294967296 + 5 = 12884901893, so any
  // position below 2^32 stays inside the run's range.
  SqliteStatement progress, page, row, dropped;
};

RunStore::RunStore(const fs::path& file, StoreLimits limits) : file_(file), limits_(limits) {
  MakeFolder(file);
  db_ = std::make_unique<SqliteConnection>(file, true);
  // Another Corvane holding the file answers at once rather than after a wait.
  sqlite3_busy_timeout(db_->Handle(), 0);
  // The lock is taken now and held until the store closes.
  db_->Execute("PRAGMA locking_mode = EXCLUSIVE");
  // Together with the exclusive locking mode and a zero busy timeout, this takes the file's lock
  // at once, and fails at once when another process holds it.
  db_->Execute("BEGIN EXCLUSIVE");
  // A file that is not a database fails here, unchanged.
  const long long application = ReadPragma(*db_, "PRAGMA application_id");
  // A file with no tables counts as new, so a fresh or empty file is accepted even though its
  // application_id has not been set yet.
  const long long tables = ReadPragma(*db_, "SELECT count(*) FROM sqlite_schema");
  // Ends the read transaction only: in exclusive locking mode the lock stays held.
  db_->Execute("COMMIT");
  if (application != kApplicationId && tables > 0) {
    throw StoreError(SQLITE_NOTADB, "the file is another program's database");
  }
  // Refuses a file whose schema is newer than kSchemaVersion before anything is written to it.
  if (ReadPragma(*db_, "PRAGMA user_version") > kSchemaVersion) {
    throw StoreError(SQLITE_NOTADB, "the file was written by a newer Corvane");
  }
  // With WAL and NORMAL, commits are synced only at checkpoints; KeepPage and EndRun switch to
  // FULL for the commits that must reach the disk.
  db_->Execute("PRAGMA journal_mode = WAL");
  db_->Execute("PRAGMA synchronous = NORMAL");
  // Checkpoints sync both files: one every 40 MB of journal (and one when the store closes)
  // keeps them out of most pages' way.
  db_->Execute("PRAGMA wal_autocheckpoint = 10000");
  // Starts the one-second clock that KeepPage uses to decide when to sync.
  lastSync_ = std::chrono::steady_clock::now();
  // A limit of 0 or less leaves SQLite's own page limit in place; a positive count caps the file's
  // size, and writes past it fail.
  if (limits.maxPageCount > 0) {
    db_->Execute(("PRAGMA max_page_count = " + std::to_string(limits.maxPageCount)).c_str());
  }
  {
    // Schema, application_id and user_version are written in one transaction, so the file never
    // holds the tables without the marks that let it be opened next time.
    SqliteTransaction transaction(*db_);
    db_->Execute(kSchema);
    db_->Execute(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    db_->Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    transaction.Commit();
  }
  // Prepared only once the tables exist, because preparing these statements needs them.
  statements_ = std::make_unique<Statements>(*db_);
}

// The statements (declared after the connection) are finalised before it closes.
RunStore::~RunStore() = default;

// Creates the run row with the schema's defaults (outcome running, progress zero) and its form
// values in one transaction, and returns the new run's id.
long long RunStore::BeginRun(const engine::FormValues& values, bool newOnly) {
  std::lock_guard lock(mutex_);
  SqliteTransaction transaction(*db_);
  SqliteStatement run(*db_, "INSERT INTO runs(new_only) VALUES (?1)");
  run.Bind(1, newOnly ? 1LL : 0LL).Run();
  const long long id = db_->LastInsertId();
  SqliteStatement value(*db_, "INSERT INTO run_form VALUES (?1, ?2, ?3)");
  // One prepared statement is bound again for each value; a name given twice violates run_form's
  // primary key (run, name).
  for (const auto& [name, text] : values) value.Bind(1, id).BindText(2, name).Bind(3, text).Run();
  transaction.Commit();
  return id;
}

// Clears the run's end and sets items_folded back to 0, so the rows it adds go into the history
// again at the next ItemsCollectedBefore.
void RunStore::ContinueRun(long long run) {
  std::lock_guard lock(mutex_);
  SqliteStatement statement(
      *db_, "UPDATE runs SET outcome = 'running', ended = NULL, items_folded = 0 WHERE id = ?1");
  statement.Bind(1, run).Run();
}

// Writes the page's rows at consecutive positions from firstPosition, then its dropped titles, the
// page record and the run's progress, all in one transaction, so a page is kept whole or not at
// all.
void RunStore::KeepPage(long long run, const state::KeptPage& page, long long firstPosition) {
  std::lock_guard lock(mutex_);
  // The journal is synced at most a second after the last sync.
  const auto now = std::chrono::steady_clock::now();
  // Worked example: with pages a tenth of a second apart, about one commit in ten is synced,
  // namely the first one after a second has passed since lastSync_.
  const bool sync = now - lastSync_ >= std::chrono::seconds(1);
  if (sync) db_->Execute("PRAGMA synchronous = FULL");
  try {
    SqliteTransaction transaction(*db_);
    Statements& s = *statements_;
    // Worked example: with firstPosition 40 and three rows, the rows take positions 40, 41 and 42.
    long long position = firstPosition;
    for (const state::KeptRow& row : page.rows) {
      s.row.Bind(1, run).Bind(2, position++).Bind(3, page.keyword).Bind(4, page.page);
      s.row.Bind(5, row.itemKey).Bind(6, static_cast<long long>(row.itemIndex));
      s.row.Bind(7, row.cells).Run();
    }
    for (const std::string& title : page.droppedTitles) s.dropped.Bind(1, run).Bind(2, title).Run();
    // INSERT OR REPLACE: keeping the same keyword and page again replaces the earlier page record.
    s.page.Bind(1, run).Bind(2, page.keyword).Bind(3, page.page);
    s.page.Bind(4, page.failed ? 1LL : 0LL).Bind(5, page.failedForSession ? 1LL : 0LL);
    s.page.Bind(6, static_cast<long long>(page.rows.size())).Bind(7, page.answerJson).Run();
    // The progress keeps the latest page, while row_count adds this page's rows and pages_failed
    // adds one for a failed page.
    s.progress.Bind(1, run).Bind(2, page.keyword).Bind(3, page.page).Bind(4, page.lastPage);
    s.progress.Bind(5, static_cast<long long>(page.rows.size()))
        .Bind(6, page.failed ? 1LL : 0LL)
        .Run();
    // The hook runs inside the transaction, just before the commit.
    if (limits_.beforePageCommit) limits_.beforePageCommit();
    transaction.Commit();
  } catch (...) {
    // The level is restored with a plain call whose error is ignored, so a second failure cannot
    // replace the exception being rethrown. The shared statements are then reset, so the next page
    // binds them from a clean state.
    if (sync) sqlite3_exec(db_->Handle(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    statements_->row.Reset();
    statements_->dropped.Reset();
    statements_->page.Reset();
    statements_->progress.Reset();
    throw;
  }
  // lastSync_ moves only after a synced commit succeeds, so a failed page does not put off the
  // next sync.
  if (sync) {
    db_->Execute("PRAGMA synchronous = NORMAL");
    lastSync_ = now;
  }
}

void RunStore::EndRun(long long run, const state::RunReport& report) {
  std::lock_guard lock(mutex_);
  // Stopped takes precedence over failed, and any failed page makes the outcome failed. Worked
  // example: runState Finished with 2 failed pages gives failed.
  const char* outcome = report.runState == state::RunState::Stopped ? "stopped"
                        : report.pagesFailed > 0                    ? "failed"
                                                                    : "finished";
  // The end is always synced.
  db_->Execute("PRAGMA synchronous = FULL");
  SqliteStatement statement(*db_,
                            "UPDATE runs SET ended = datetime('now'), outcome = ?2 WHERE id = ?1");
  try {
    SqliteTransaction transaction(*db_);
    statement.Bind(1, run).BindText(2, outcome).Run();
    transaction.Commit();
  } catch (...) {
    sqlite3_exec(db_->Handle(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    throw;
  }
  db_->Execute("PRAGMA synchronous = NORMAL");
  // The end counts as a sync, so the next KeepPage syncs only a second later.
  lastSync_ = std::chrono::steady_clock::now();
}

// Each of the run's rows inserts or updates its item: first_run keeps the smallest run id,
// last_run the largest, and last_seen the run's end (or now while it has none); first_seen keeps
// its first value. Runs inside the caller's lock and transaction.
void RunStore::FoldItems(long long run) {
  // One sorted pass over the run's item keys: the history's tree is written in order, not at
  // random places page by page. Runs are folded when the history is next read, not at their
  // end, so a run's end waits for none of it.
  SqliteStatement fold(
      *db_,
      "INSERT INTO items SELECT item_key, ?1, ?1, (SELECT started FROM runs WHERE id = ?1), "
      "(SELECT ifnull(ended, datetime('now')) FROM runs WHERE id = ?1) FROM rows "
      "WHERE id BETWEEN (?1 << 32) AND (?1 << 32) + 4294967295 ORDER BY item_key "
      "ON CONFLICT(item_key) DO UPDATE SET first_run = min(first_run, excluded.first_run), "
      "last_run = max(last_run, excluded.last_run), last_seen = excluded.last_seen");
  fold.Bind(1, run).Run();
  // Marks the run as folded, so ItemsCollectedBefore does not fold it again.
  SqliteStatement folded(*db_, "UPDATE runs SET items_folded = 1 WHERE id = ?1");
  folded.Bind(1, run).Run();
}

// Gives the item keys first met by a run earlier than `run`. Worked example: for run 7, unfolded
// runs 5 and 6 are folded first, and items that first appeared in run 7 are left out.
std::unordered_set<std::string> RunStore::ItemsCollectedBefore(long long run) {
  std::lock_guard lock(mutex_);
  {
    // Runs that never ended (killed, say) have their items made part of the history first.
    std::vector<long long> unfolded;
    SqliteStatement pending(*db_, "SELECT id FROM runs WHERE items_folded = 0 AND id < ?1");
    pending.Bind(1, run);
    while (pending.Step()) unfolded.push_back(pending.Integer(0));
    // All pending folds commit together or not at all.
    if (!unfolded.empty()) {
      SqliteTransaction transaction(*db_);
      for (const long long earlier : unfolded) FoldItems(earlier);
      transaction.Commit();
    }
  }
  std::unordered_set<std::string> keys;
  // first_run < run also leaves out the items of this very run when a continued run was folded
  // before, because those items carry first_run equal to run.
  SqliteStatement statement(*db_, "SELECT item_key FROM items WHERE first_run < ?1");
  statement.Bind(1, run);
  while (statement.Step()) keys.insert(statement.Bytes(0));
  return keys;
}

namespace {

// The subquery's id is runs.id, which picks the run's form value named keywords. Times are given
// in local time, and ended is empty while the run has not ended.
constexpr const char* kSummaryColumns =
    "SELECT id, datetime(started, 'localtime'), ifnull(datetime(ended, 'localtime'), ''), "
    "outcome, (SELECT value FROM run_form WHERE run = id AND name = 'keywords'), row_count, "
    "pages_failed, new_only FROM runs";

// The column indexes follow the order of kSummaryColumns.
RunSummary ReadSummary(const SqliteStatement& statement) {
  RunSummary summary;
  summary.id = statement.Integer(0);
  summary.started = statement.Bytes(1);
  summary.ended = statement.Bytes(2);
  summary.outcome = statement.Bytes(3);
  summary.keywords = statement.Bytes(4);
  summary.rows = statement.Integer(5);
  summary.pagesFailed = statement.Integer(6);
  summary.newOnly = statement.Integer(7) != 0;
  return summary;
}

}  // namespace

std::vector<RunSummary> RunStore::Runs() {
  std::lock_guard lock(mutex_);
  std::vector<RunSummary> runs;
  SqliteStatement statement(*db_, (std::string(kSummaryColumns) + " ORDER BY id").c_str());
  while (statement.Step()) runs.push_back(ReadSummary(statement));
  return runs;
}

// The run with the highest id.
std::optional<RunSummary> RunStore::LatestRun() {
  std::lock_guard lock(mutex_);
  SqliteStatement statement(*db_,
                            (std::string(kSummaryColumns) + " ORDER BY id DESC LIMIT 1").c_str());
  if (!statement.Step()) return std::nullopt;
  return ReadSummary(statement);
}

std::optional<RunSummary> RunStore::Summary(long long run) {
  std::lock_guard lock(mutex_);
  SqliteStatement statement(*db_, (std::string(kSummaryColumns) + " WHERE id = ?1").c_str());
  statement.Bind(1, run);
  if (!statement.Step()) return std::nullopt;
  return ReadSummary(statement);
}

// Reads the summary, the form values, the rows in position order and the dropped titles in
// insertion order, then works out where the run goes on. Throws when no run has that id.
StoredRun RunStore::LoadRun(long long run) {
  std::lock_guard lock(mutex_);
  StoredRun stored;
  {
    SqliteStatement summary(*db_, (std::string(kSummaryColumns) + " WHERE id = ?1").c_str());
    summary.Bind(1, run);
    if (!summary.Step()) throw StoreError(SQLITE_NOTFOUND, "no run " + std::to_string(run));
    stored.summary = ReadSummary(summary);
  }
  {
    SqliteStatement values(*db_, "SELECT name, value FROM run_form WHERE run = ?1");
    values.Bind(1, run);
    while (values.Step()) stored.formValues.emplace_back(values.Bytes(0), values.Bytes(1));
  }
  {
    // The run's id range yields its rows in list order, and each is split into a new row of
    // stored.rows.
    SqliteStatement rows(*db_,
                         "SELECT cells FROM rows WHERE id BETWEEN (?1 << 32) AND (?1 << 32) + "
                         "4294967295 ORDER BY id");
    rows.Bind(1, run);
    while (rows.Step()) state::SplitCells(rows.Bytes(0), stored.rows.emplace_back());
  }
  {
    SqliteStatement titles(*db_, "SELECT title FROM dropped_titles WHERE run = ?1 ORDER BY rowid");
    titles.Bind(1, run);
    while (titles.Step()) stored.droppedTitles.push_back(titles.Bytes(0));
  }
  // All stay 0 when the run row is missing.
  long long keyword = 0, page = 0, lastPage = 0;
  {
    SqliteStatement progress(*db_, "SELECT keyword, page, last_page FROM runs WHERE id = ?1");
    progress.Bind(1, run);
    if (progress.Step()) {
      keyword = progress.Integer(0);
      page = progress.Integer(1);
      lastPage = progress.Integer(2);
    }
  }
  engine::ResumePoint& at = stored.resumeAt;
  // The page after the last kept one: the same keyword's next page, or the next keyword.
  if (keyword == 0) {
    // No page was kept, so the run starts from the beginning.
    at = {};
  } else if (page < lastPage) {
    // Worked example: keyword 2 kept page 3 of 5, so the run goes on with page 4 of 5, and the
    // plan is already known.
    at.keyword = static_cast<int>(keyword);
    at.page = page + 1;
    at.lastPage = lastPage;
  } else {
    // Worked example: page 5 of 5 of keyword 2 leads to keyword 3 at page 1, whose plan page 1's
    // answer will fix.
    at.keyword = static_cast<int>(keyword) + 1;
    at.page = 1;
  }
  // Every kept page counts as requested, failed or not; total() sums the 0/1 flags, which are read
  // back as integers.
  SqliteStatement counts(
      *db_, "SELECT count(*), total(failed), total(failed_for_session) FROM pages WHERE run = ?1");
  counts.Bind(1, run);
  if (counts.Step()) {
    at.pagesRequested = static_cast<int>(counts.Integer(0));
    at.pagesFailed = static_cast<int>(counts.Integer(1));
    at.pagesFailedForSession = static_cast<int>(counts.Integer(2));
  }
  return stored;
}

// Gives the item of the row's page answer at its itemIndex, as UTF-8 JSON, or an empty string when
// the run has no row at that position. The lock covers only the query.
std::string RunStore::ItemJson(long long run, long long position) {
  std::string answer;
  long long index = 0;
  {
    std::lock_guard lock(mutex_);
    SqliteStatement statement(
        *db_,
        "SELECT pages.answer, rows.item_index FROM rows JOIN pages ON pages.run = rows.run AND "
        "pages.keyword = rows.keyword AND pages.page = rows.page WHERE rows.id = (?1 << 32) + ?2");
    statement.Bind(1, run).Bind(2, position);
    if (!statement.Step()) return {};
    answer = statement.Bytes(0);
    index = statement.Integer(1);
  }
  json::JsonDocument page;
  // The stored answer is converted to CP936 for parsing, and the item is converted back to UTF-8.
  page.Parse(text::Utf8ToCp936(answer));
  return text::Cp936ToUtf8(
      page.GetObject("data").GetObject("pageList").GetArrayItem(static_cast<int>(index)).ToJson());
}

std::optional<std::string> RunStore::Setting(const std::string& name) {
  std::lock_guard lock(mutex_);
  SqliteStatement statement(*db_, "SELECT value FROM settings WHERE name = ?1");
  statement.BindText(1, name);
  // A name that was never kept gives nullopt.
  if (!statement.Step()) return std::nullopt;
  return statement.Bytes(0);
}

void RunStore::KeepSetting(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  // A name kept again replaces its earlier value.
  SqliteStatement statement(*db_, "INSERT OR REPLACE INTO settings VALUES (?1, ?2)");
  statement.BindText(1, name).Bind(2, value).Run();
}

std::vector<long long> RunStore::RunsOfItem(const std::string& itemKey) {
  std::lock_guard lock(mutex_);
  std::vector<long long> runs;
  // Gives each run once, in ascending order, counting only the rows a run kept; titles it dropped
  // are stored elsewhere.
  SqliteStatement statement(*db_, "SELECT DISTINCT run FROM rows WHERE item_key = ?1 ORDER BY 1");
  statement.Bind(1, itemKey);
  while (statement.Step()) runs.push_back(statement.Integer(0));
  return runs;
}

}  // namespace corvane::store
