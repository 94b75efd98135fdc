#include "cli/collector.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "cli/input_text.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "engine/collection_run.h"
#include "export/link_export.h"
#include "export/table_export.h"
#include "filters/filter_keyword_fetch.h"
#include "filters/filter_keyword_list.h"
#include "platform/files.h"
#include "sim/sandbox_configuration.h"
#include "sim/sandbox_server.h"
#include "sim/sandbox_sign_in.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "text/charset.h"
#include "text/cp936.h"
#include "web/cookie_text.h"

namespace corvane::cli {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A text for a one-line message: control characters and bytes that are not UTF-8 escaped.
std::string Printable(const std::string& bytes) {
  const std::string_view hex = "0123456789ABCDEF";
  std::string shown;
  for (unsigned char c : bytes) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && !text::IsValidUtf8(bytes))) {
      shown.append("\\x").append(1, hex[c >> 4]).append(1, hex[c & 15]);
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

std::string Quoted(const fs::path& path) {
  std::string quoted(1, '"');
  return quoted.append(Printable(path.string())).append(1, '"');
}

bool IsStandardStream(const std::optional<fs::path>& path) {
  return path && *path == kStandardStream;
}

// The bytes of an input file, or of standard input for "-".
std::string ReadInput(const fs::path& path, const char* what, std::istream* in) {
  if (path == kStandardStream) {
    if (!in) throw BadInput(std::string("the ") + what + " cannot come from standard input here");
    std::string bytes((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
    if (in->bad()) throw BadInput(std::string("cannot read the ") + what + " from standard input");
    return bytes;
  }
  std::error_code error;
  if (fs::is_directory(path, error)) {
    throw BadInput(std::string("the ") + what + " " + Quoted(path) + " is a directory");
  }
  auto bytes = platform::ReadWholeFile(path);
  if (!bytes) throw BadInput(std::string("cannot read the ") + what + " " + Quoted(path));
  return *bytes;
}

std::string DecodeInput(const fs::path& path, const char* what, std::istream* in) {
  const std::string name = path == kStandardStream ? "standard input" : Quoted(path);
  return DecodeTextFile(ReadInput(path, what, in), std::string("the ") + what + " " + name);
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) joined += "\r\n";
    joined += lines[i];
  }
  return joined;
}

// Checked without creating anything, so a refused output costs no collected work.
void CheckWritable(const fs::path& path, const char* what) {
  if (path == kStandardStream) return;
  std::error_code error;
  if (fs::is_directory(path, error)) {
    throw BadInput(std::string("the ") + what + " " + Quoted(path) + " is a directory");
  }
  if (fs::exists(path, error)) {
    if (access(path.c_str(), W_OK) != 0) {
      throw BadInput(std::string("cannot write the ") + what + " " + Quoted(path));
    }
    return;
  }
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(parent, error) || access(parent.c_str(), W_OK | X_OK) != 0) {
    throw BadInput(std::string("cannot create the ") + what + " " + Quoted(path) +
                   ": its folder is missing or not writable");
  }
}

// Whether two paths name the same file (or both standard output).
bool SameFile(const fs::path& a, const fs::path& b) {
  if (a == kStandardStream || b == kStandardStream) return a == b;
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  return fs::weakly_canonical(fs::absolute(a), error) ==
         fs::weakly_canonical(fs::absolute(b), error);
}

// Cookie text as a user may paste it: one line or several, perhaps with the header name of a
// copied "Cookie:" line. The lines' entries are joined into one cookie text.
std::string SessionCookieText(const std::string& pasted) {
  std::string joined;
  for (const std::string& line : KeywordLines(pasted)) {
    std::string_view entries = text::Trim(line);
    if (entries.rfind("Cookie:", 0) == 0) entries = text::Trim(entries.substr(7));
    while (!entries.empty() && entries.back() == ';')
      entries = text::Trim(entries.substr(0, entries.size() - 1));
    if (entries.empty()) continue;
    if (!joined.empty()) joined += "; ";
    joined += entries;
  }
  return joined;
}

void FillForm(const CollectorOptions& options, state::MainForm& form) {
  // The number options are ASCII, the same in both encodings.
  const auto set = [](ui::EditBox& box, const std::optional<std::string>& value) {
    if (value) box.SetText(*value);
  };
  set(form.编辑框_页数, options.pages);
  set(form.编辑框_佣金比例, options.minRate);
  set(form.编辑框_推广数小, options.minSales);
  set(form.编辑框_价格小, options.minPrice);
  set(form.编辑框_价格大, options.maxPrice);
  ui::RadioButton* scopes[] = {&form.单选框_所有的, &form.单选框_淘宝, &form.单选框_天猫};
  scopes[options.scope]->SetChecked(true);
  form.组合框_店铺等级.SetSelectedIndex(options.shopLevel - 1);
}

// A price range that can hold no item is refused rather than collected as nothing.
void CheckPriceRange(const CollectorOptions& options, const state::MainForm& form) {
  const std::string low = form.编辑框_价格小.Text();
  const std::string high = form.编辑框_价格大.Text();
  if (low.empty() || high.empty() || std::stod(low) <= std::stod(high)) return;
  const auto shown = [](const std::string& value, bool given) {
    return value + (given ? "" : " (the default)");
  };
  throw BadInput("--min-price " + shown(low, options.minPrice.has_value()) +
                 " is above --max-price " + shown(high, options.maxPrice.has_value()));
}

// The keyword box's text: the keywords file's lines, or the arguments, blank ones skipped.
std::string KeywordText(const CollectorOptions& options, std::istream* in) {
  std::vector<std::string> keywords;
  if (options.keywordsFile) {
    keywords = KeywordLines(DecodeInput(*options.keywordsFile, "keywords file", in));
    if (keywords.empty()) {
      throw BadInput("the keywords file " +
                     (IsStandardStream(options.keywordsFile) ? std::string("standard input")
                                                             : Quoted(*options.keywordsFile)) +
                     " holds no keyword");
    }
  } else {
    for (const auto& argument : options.keywords) {
      const std::string name = "the keyword argument \"" + Printable(argument) + "\"";
      const std::string keyword = DecodeTextFile(argument, name);
      if (keyword.find_first_of("\r\n") != std::string::npos) {
        throw BadInput(name + " holds a line break");
      }
      if (!TrimBlanks(keyword).empty()) keywords.push_back(keyword);
    }
    if (keywords.empty()) throw BadInput("every keyword argument is blank");
  }
  return JoinCrLf(keywords);
}

// What the worker's notifications leave for the main thread. The callbacks only record and
// wake the main loop (a nonblocking eventfd write); they never write to a stream, so a slow
// reader of stderr or stdout can never hold the worker up inside a notification.
class RunWatch {
 public:
  struct StatusChange {
    int part;
    std::string text;    // CP936
    int pagesRequested;  // of the run, when the text was set
  };

  RunWatch() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd_ < 0) throw std::runtime_error("cannot create an eventfd");
  }
  ~RunWatch() {
    Detach();
    close(wakeFd_);
  }
  RunWatch(const RunWatch&) = delete;
  RunWatch& operator=(const RunWatch&) = delete;

  int WakeFd() const { return wakeFd_; }

  void Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
  }

  void Attach(state::SharedState& state, state::MainForm& form) {
    statusSubscription_ = form.状态条1.PartChanged().Subscribe([this, &state, &form](int part) {
      StatusChange change{part, form.状态条1.PartText(part), state.LastRunReport().pagesRequested};
      {
        std::lock_guard lock(mutex_);
        changes_.push_back(std::move(change));
      }
      Wake();
    });
    listSubscription_ = form.超级列表框_采集宝贝.ListChanged().Subscribe(
        [this](const ui::ReportListChange&) { Wake(); });
    buttonSubscription_ =
        form.按钮_开始采集.Changed().Subscribe([this](const ui::ControlChanged&) { Wake(); });
  }

  void Detach() {
    statusSubscription_.Reset();
    listSubscription_.Reset();
    buttonSubscription_.Reset();
  }

  // Clears the wake-up and hands over the status changes recorded since the last call.
  std::vector<StatusChange> TakeChanges() {
    std::uint64_t count;
    [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
    std::lock_guard lock(mutex_);
    return std::exchange(changes_, {});
  }

 private:
  int wakeFd_;
  std::mutex mutex_;
  std::vector<StatusChange> changes_;  // guarded by mutex_
  ui::Subscription statusSubscription_, listSubscription_, buttonSubscription_;
};

// Streams the result list to standard output page by page, so that the output is useful
// while a run goes and survives an interruption.
class RowStream {
 public:
  RowStream(const ui::ReportList& list, std::ostream& out, bool enabled)
      : list_(list), out_(out), enabled_(enabled), generation_(list.Extent().generation) {}

  // Writes the rows appended since the last call; false once standard output has failed.
  bool WriteNewRows() {
    if (!enabled_ || failed_) return !failed_;
    const ui::ReportListExtent extent = list_.Extent();
    // The run starts a new generation when it empties the list; within one generation rows are
    // only appended (the collector runs no keyword filter), so the written rows stay valid.
    if (extent.generation != generation_) {
      generation_ = extent.generation;
      written_ = 0;
    }
    if (extent.rowCount <= written_) return true;
    Rows rows;
    rows.reserve(static_cast<std::size_t>(extent.rowCount - written_));
    for (int r = written_; r < extent.rowCount; ++r) {
      auto& row = rows.emplace_back();
      for (int c = 0; c < list_.ColumnCount(); ++c) row.push_back(list_.Cell(r, c));
    }
    written_ = extent.rowCount;
    return Write(TabSeparatedText(rows));
  }

  bool HasNewRows() const {
    const ui::ReportListExtent extent = list_.Extent();
    return enabled_ && !failed_ && (extent.generation != generation_ || extent.rowCount > written_);
  }

  // Writes `bytes` and flushes; false once standard output has failed.
  bool Write(const std::string& bytes) {
    if (failed_) return false;
    errno = 0;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    if (!out_) {
      failed_ = true;
      error_ = errno;
    }
    return !failed_;
  }

  bool Failed() const { return failed_; }
  bool ClosedPipe() const { return failed_ && error_ == EPIPE; }
  std::string ErrorText() const { return error_ ? std::strerror(error_) : "write error"; }

 private:
  const ui::ReportList& list_;
  std::ostream& out_;
  const bool enabled_;
  std::uint64_t generation_;
  int written_ = 0;
  bool failed_ = false;
  int error_ = 0;
};

std::string Counted(int count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string SignalName(int signal) {
  return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : std::to_string(signal);
}

}  // namespace

int RunCollector(const CollectorOptions& options, CollectorIo& io) {
  std::ostream& err = io.err;
  const auto fail = [&](const std::string& why, int code) {
    err << "corvane-cli: " << why << "\n" << std::flush;
    return code;
  };
  try {
    state::Configuration configuration;
    state::ApplyEnvironment(configuration);
    if (options.programDirectory) {
      std::error_code error;
      if (!fs::is_directory(*options.programDirectory, error)) {
        throw BadInput("the program directory " + Quoted(*options.programDirectory) +
                       " does not exist");
      }
      configuration.programDirectory = *options.programDirectory;
    }
    if (options.publisherHost) configuration.publisherHost = *options.publisherHost;
    if (options.stallTimeoutSeconds) {
      configuration.searchStallLimit =
          std::chrono::milliseconds(static_cast<long long>(*options.stallTimeoutSeconds * 1000));
    }

    // Every input is read and every output checked before the first request.
    if (options.fetchFilterList) {
      if (!options.sandbox && configuration.filterListUrl.empty()) {
        throw BadInput("--fetch-filter-list needs the list's URL: set CORVANE_FILTER_LIST_URL");
      }
      std::error_code error;
      const fs::path folder = filters::FilterKeywordFile(configuration).parent_path();
      if (!fs::is_directory(folder, error)) {
        throw BadInput("--fetch-filter-list writes into " + Quoted(folder) +
                       ", which does not exist");
      }
    }
    const std::string keywordText = KeywordText(options, io.in);
    std::string cookies;
    if (options.cookies) {
      cookies = SessionCookieText(DecodeTextFile(*options.cookies, "the --cookies text"));
    }
    if (options.cookieFile) {
      cookies = SessionCookieText(DecodeInput(*options.cookieFile, "cookie file", io.in));
    }
    std::optional<std::string> filterText;
    if (options.filter) filterText = DecodeTextFile(*options.filter, "the --filter text");
    if (options.filterFile) {
      filterText = WithoutFinalLineBreak(DecodeInput(*options.filterFile, "filter file", io.in));
    }
    struct Output {
      const std::optional<fs::path>& path;
      const char* what;
    };
    const Output outputs[] = {{options.linksFile, "links file"}, {options.csvFile, "CSV file"}};
    const Output inputs[] = {{options.keywordsFile, "keywords file"},
                             {options.cookieFile, "cookie file"},
                             {options.filterFile, "filter file"}};
    for (const Output& output : outputs) {
      if (!output.path) continue;
      CheckWritable(*output.path, output.what);
      for (const Output& input : inputs) {
        if (input.path && *input.path != kStandardStream && SameFile(*output.path, *input.path)) {
          throw BadInput(std::string("the ") + output.what + " " + Quoted(*output.path) +
                         " is also the " + input.what);
        }
      }
    }
    if (options.linksFile && options.csvFile && SameFile(*options.linksFile, *options.csvFile)) {
      throw BadInput("--links and --csv name the same output " + Quoted(*options.csvFile));
    }
    const bool tsvOnStdout =
        !IsStandardStream(options.linksFile) && !IsStandardStream(options.csvFile);

    // The form outlives the shared state, whose destructor stops and joins a run still going.
    state::MainForm form;
    FillForm(options, form);
    CheckPriceRange(options, form);
    form.编辑框_关键词.SetText(keywordText);

    std::optional<sim::SandboxServer> sandbox;
    if (options.sandbox) {
      sandbox.emplace();
      sandbox->Start();
      sim::PointAtSandbox(configuration, *sandbox);
    }

    state::SharedState state(configuration);
    if (sandbox) {
      cookies = sim::SignInToSandbox(*sandbox, state.webClient);
      if (cookies.empty()) return fail("signing in to the sandbox failed", kExitFailed);
    }
    state.sessionCookies = cookies;
    state.sessionToken = web::CookieValue(cookies, "_tb_token_").value_or("");
    if (state.sessionToken.empty()) {
      throw BadInput("the session cookies hold no _tb_token_ entry");
    }

    // The run, watched from this thread.
    const bool terminal = !options.quiet && io.terminalColumns != nullptr;
    const bool statusLines = !options.quiet && !terminal;
    RunWatch watch;
    watch.Attach(state, form);
    RowStream stream(form.超级列表框_采集宝贝, io.out, tsvOnStdout);
    const std::string keywordStart = text::T("正在采集[联盟采集]任务的第[");
    const std::vector<std::string> keywords = engine::SplitKeywords(keywordText);
    Progress progress;
    progress.keywordCount = static_cast<int>(keywords.size());
    int keywordStartPages = 0;
    std::string lastPrinted[3];
    int stopSignal = 0;
    const bool otherOutputs = options.linksFile || options.csvFile;
    const auto started = Clock::now();
    Clock::time_point lastDrawn;

    const auto handleChanges = [&] {
      for (auto& change : watch.TakeChanges()) {
        if (change.part == state::kStatusTask && change.text.starts_with(keywordStart)) {
          ++progress.keyword;
          keywordStartPages = change.pagesRequested;
          progress.plan = 0;
          if (progress.keyword <= progress.keywordCount) {
            progress.keywordText = text::Cp936ToUtf8(keywords[progress.keyword - 1]);
          }
        }
        if (statusLines && change.part < 3 && change.text != lastPrinted[change.part]) {
          err << text::Cp936ToUtf8(change.text) << "\n";
          lastPrinted[change.part] = std::move(change.text);
        }
      }
      if (statusLines) err << std::flush;
    };
    const auto drawProgress = [&](bool force) {
      if (!terminal || progress.keyword == 0) return;
      const auto now = Clock::now();
      if (!force && now - lastDrawn < std::chrono::milliseconds(100)) return;
      lastDrawn = now;
      const state::RunReport report = state.LastRunReport();
      progress.page = report.pagesRequested - keywordStartPages;
      if (progress.page >= 1 && progress.plan == 0) {
        // The plan is fixed by the keyword's first answer: the smaller of its page count and
        // the page box; an empty box means one page.
        const std::string wanted = form.编辑框_页数.Text();
        long long total;
        {
          std::lock_guard lock(state.resultsMutex);
          total = text::ToInteger(state.totalPagesText);
        }
        progress.plan =
            wanted.empty()
                ? 1
                : static_cast<int>(std::max(1LL, std::min(total, text::ToInteger(wanted))));
      }
      if (progress.plan > 0) progress.page = std::min(progress.page, progress.plan);
      progress.rows = form.超级列表框_采集宝贝.RowCount();
      progress.pagesRequested = report.pagesRequested;
      progress.pagesFailed = report.pagesFailed;
      progress.seconds = std::chrono::duration<double>(now - started).count();
      err << "\r" << ProgressLine(progress, io.terminalColumns()) << "\x1b[K" << std::flush;
    };
    if (filterText) {
      form.编辑框_过滤关键词.SetText(*filterText);
    } else {
      filters::LoadFilterKeywords(configuration, form);
    }
    if (options.fetchFilterList) {
      // The window's fetch, step by step, so that a failure stops the collector: a run with
      // the old list would keep rows that the user asked to leave out.
      filters::BeginFilterKeywordFetch(form);
      handleChanges();
      // The download runs on a thread of its own, so that a signal stops it at once instead
      // of after the download's time limit.
      platform::StopSignal fetchStop;
      auto download = std::async(std::launch::async, [&] {
        return filters::DownloadFilterKeywords(configuration, &fetchStop);
      });
      while (download.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        pollfd fd = {io.signals ? io.signals->Fd() : -1, POLLIN, 0};
        poll(&fd, 1, 10);
        if (io.signals && (fd.revents & POLLIN)) {
          if (const int signal = io.signals->Take(); signal && !stopSignal) {
            stopSignal = signal;
            fetchStop.Set();
          }
        }
      }
      const std::optional<std::string> downloaded = download.get();
      if (stopSignal) {
        return fail("stopped by " + SignalName(stopSignal) +
                        " while downloading the filter keyword list; nothing was collected",
                    128 + stopSignal);
      }
      filters::FinishFilterKeywordFetch(configuration, form, downloaded);
      handleChanges();
      if (!downloaded) {
        return fail("downloading the filter keyword list from " +
                        filters::FilterKeywordUrl(configuration) + " failed",
                    kExitFailed);
      }
      const fs::path file = filters::FilterKeywordFile(configuration);
      if (platform::ReadWholeFile(file) != form.编辑框_过滤关键词.Text()) {
        return fail("the filter keyword list was downloaded but " + Quoted(file) +
                        " could not be written (is there a data folder?)",
                    kExitFailed);
      }
    }
    const auto onStdoutFailure = [&] {
      // A closed pipe (as with "| head") means the reader has had enough; without another
      // output there is nobody left to collect for.
      if (stream.ClosedPipe() || !otherOutputs) engine::StopCollection(state);
    };

    form.按钮_开始采集.SetClickHandler([&] { engine::StartCollection(state, form); });
    form.按钮_开始采集.Click();
    if (!state.workerThreadHandle) {
      return fail("the collection could not be started", kExitFailed);
    }
    while (!form.按钮_开始采集.IsEnabled()) {
      pollfd fds[2] = {{watch.WakeFd(), POLLIN, 0},
                       {io.signals ? io.signals->Fd() : -1, POLLIN, 0}};
      const int ready = poll(fds, 2, terminal ? 100 : -1);
      if (ready < 0 && errno != EINTR) break;
      if (io.signals && (fds[1].revents & POLLIN)) {
        if (const int signal = io.signals->Take(); signal && !stopSignal) {
          stopSignal = signal;
          engine::StopCollection(state);
        }
      }
      handleChanges();
      const bool clearFirst = terminal && io.outputOnTerminal && stream.HasNewRows();
      if (clearFirst) err << "\r\x1b[K" << std::flush;
      if (!stream.WriteNewRows()) onStdoutFailure();
      drawProgress(clearFirst);
    }
    // The worker has enabled the button, its last step but one: the join is short.
    engine::JoinCollection(state);
    watch.Detach();
    handleChanges();
    if (terminal) err << "\r\x1b[K" << std::flush;
    if (!stream.WriteNewRows()) onStdoutFailure();

    // The other outputs hold every row collected, also after a stop.
    std::vector<std::string> writeFailures;
    const ui::ReportList& list = form.超级列表框_采集宝贝;
    if (options.linksFile) {
      if (IsStandardStream(options.linksFile)) {
        stream.Write(exports::LinkExportText(list));
      } else if (!exports::WriteLinkExport(*options.linksFile, list)) {
        writeFailures.push_back("writing the links file " + Quoted(*options.linksFile) + " failed");
      }
    }
    if (options.csvFile) {
      const std::string csv = exports::TableCsvText(list);
      if (IsStandardStream(options.csvFile)) {
        stream.Write(csv);
      } else if (!platform::WriteWholeFile(*options.csvFile, csv)) {
        writeFailures.push_back("writing the CSV file " + Quoted(*options.csvFile) + " failed");
      }
    }
    if (stream.Failed() && !stream.ClosedPipe()) {
      writeFailures.push_back("writing standard output failed: " + stream.ErrorText());
    }
    // A closed pipe ends the program quietly, as it ends other tools.
    if (stream.ClosedPipe() && writeFailures.empty()) return kExitClosedPipe;

    const state::RunReport report = state.LastRunReport();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (!options.quiet) {
      char time[32];
      std::snprintf(time, sizeof time, "%.1f", seconds);
      std::string where;
      const auto place = [&](const char* what, const std::optional<fs::path>& path) {
        if (!path) return;
        where += std::string(", ") + what +
                 (IsStandardStream(path) ? std::string(" on stdout") : " in " + Quoted(*path));
      };
      if (tsvOnStdout) where += ", rows on stdout";
      place("links", options.linksFile);
      place("CSV", options.csvFile);
      err << "corvane-cli: " << (report.stopped ? "stopped: " : "")
          << Counted(list.RowCount(), "row") << ", " << Counted(report.pagesRequested, "page")
          << ", " << report.pagesFailed << " failed, " << time << " s" << where << "\n";
    }
    for (const std::string& failure : writeFailures) err << "corvane-cli: " << failure << "\n";
    if (!writeFailures.empty()) return kExitFailed;
    if (stopSignal) {
      return fail(
          "stopped by " + SignalName(stopSignal) + "; the rows collected so far are written",
          128 + stopSignal);
    }
    if (report.pagesFailedForSession > 0) {
      return fail(std::to_string(report.pagesFailedForSession) + " of " +
                      Counted(report.pagesRequested, "page") +
                      " failed because the session is not signed in: sign in again and "
                      "give fresh cookies",
                  kExitNotSignedIn);
    }
    if (report.pagesFailed > 0) {
      return fail(std::to_string(report.pagesFailed) + " of " +
                      Counted(report.pagesRequested, "page") +
                      " failed (no answer, or not the expected answer); the rows of the "
                      "other pages are written",
                  kExitPagesFailed);
    }
    err << std::flush;
    return kExitFinished;
  } catch (const BadInput& problem) {
    return fail(problem.what(), kExitBadInput);
  } catch (const std::runtime_error& problem) {  // e.g. the sandbox could not bind a port
    return fail(problem.what(), kExitFailed);
  }
}

}  // namespace corvane::cli
