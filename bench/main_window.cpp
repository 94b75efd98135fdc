// A collection of about 100,000 rows from the in-process sandbox, headless and with the main
// window attached (offscreen): the ratio of the two times, and the longest stall of the UI
// thread's event loop during the windowed run, measured by a 5 ms timer's lateness. Also the
// list model's refreshes (UI events) against the pages that changed the list, and the UI
// thread's CPU time. The machine may be shared: each kind of run is made three times,
// alternately, and the fastest of each is compared.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/collection_run.h"
#include "platform/thread.h"
#include "qt/main_window.h"
#include "qt/result_list_model.h"
#include "sim/catalogue.h"
#include "sim/sandbox_server.h"
#include "text/charset.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kWantedRows = 100000;

double ProcessCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

double ThreadCpuSeconds();

// Times every event the application delivers at the top level (nested deliveries are part of
// the event that caused them).
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_++ > 0) {
      const bool handled = QApplication::notify(receiver, event);
      --depth_;
      return handled;
    }
    // Read before the delivery: a receiver may delete itself while it handles the event (a
    // single-shot timer does), so it must not be touched after.
    const char* receiverClass = receiver->metaObject()->className();
    const int type = static_cast<int>(event->type());
    const auto began = Clock::now();
    const double cpuBefore = ThreadCpuSeconds();
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    if (measuring) {
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
      if (ms > longestEventMs) {
        longestEventMs = ms;
        longestEventCpuMs = (ThreadCpuSeconds() - cpuBefore) * 1e3;
        char text[200];
        std::snprintf(text, sizeof text, "event type %d to %s, %.0f ms into the run", type,
                      receiverClass,
                      std::chrono::duration<double, std::milli>(began - runStart).count());
        longestEvent = text;
      }
    }
    return handled;
  }

  bool measuring = false;
  double longestEventMs = 0;
  double longestEventCpuMs = 0;
  std::string longestEvent;  // what it was and when
  Clock::time_point runStart;

 private:
  int depth_ = 0;
};

double ThreadCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Keywords whose catalogues together hold a little over the wanted rows once the items that
// recur under several keywords are left out.
std::string Keywords() {
  const char* stems[] = {"连衣裙", "T恤",  "手机壳", "运动鞋", "面膜",
                         "口红",   "零食", "耳机",   "背包",   "茶叶"};
  std::string keywords;
  std::size_t items = 0;
  for (int k = 0; items < kWantedRows * 123 / 100; ++k) {
    const std::string keyword = std::string(stems[k % 10]) + std::to_string(k / 10);
    items += sim::BuildKeywordItems(keyword)->items.size();
    if (k) keywords += "\r\n";
    keywords += text::Utf8ToCp936(keyword);
  }
  return keywords;
}

// Wide filters and enough pages for every item of every keyword.
void FillForm(state::MainForm& form, const std::string& keywords) {
  form.编辑框_过滤关键词.SetText("");
  form.编辑框_页数.SetText("20");
  form.编辑框_佣金比例.SetText("");
  form.编辑框_推广数小.SetText("");
  form.编辑框_价格小.SetText("");
  form.编辑框_价格大.SetText("");
  form.编辑框_关键词.SetText(keywords);
}

struct Sandbox {
  Sandbox() {
    server.Start();
    configuration.publisherHost = server.PublisherHost();
    configuration.programDirectory = std::filesystem::temp_directory_path();
  }
  void SignIn(state::SharedState& state) {
    const auto session = server.CreateSession();
    state.sessionCookies = session.cookies;
    state.sessionToken = session.token;
  }
  sim::SandboxServer server;
  state::Configuration configuration;
};

double HeadlessSeconds(Sandbox& sandbox, const std::string& keywords, int& rows,
                       double* cpuSeconds = nullptr) {
  state::SharedState state(sandbox.configuration);
  sandbox.SignIn(state);
  state::MainForm form;
  FillForm(form, keywords);
  const auto began = Clock::now();
  const double cpuBefore = ProcessCpuSeconds();
  engine::StartCollection(state, form);
  engine::JoinCollection(state);
  if (cpuSeconds) *cpuSeconds = ProcessCpuSeconds() - cpuBefore;
  rows = form.超级列表框_采集宝贝.RowCount();
  return std::chrono::duration<double>(Clock::now() - began).count();
}

struct WindowFigures {
  double seconds = 0;
  double uiCpuSeconds = 0;
  double processCpuSeconds = 0;
  int rows = 0;
  double longestStallMs = 0;
  int refreshes = 0;
  std::uint64_t pages = 0;
};

WindowFigures WindowSeconds(Sandbox& sandbox, const std::string& keywords) {
  state::SharedState state(sandbox.configuration);
  sandbox.SignIn(state);
  state::MainForm form;
  qt::MainWindow window(state, form);
  FillForm(form, keywords);
  QApplication::processEvents();
  const int refreshesBefore = window.ResultModel()->RefreshCount();

  WindowFigures figures;
  constexpr int kTickMs = 5;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(kTickMs);
  QElapsedTimer sinceTick;
  QEventLoop loop;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double late = sinceTick.nsecsElapsed() / 1e6 - kTickMs;
    figures.longestStallMs = std::max(figures.longestStallMs, late);
    sinceTick.restart();
    // (The run publishes its end after its end text and after giving the button back.)
    const bool ended = state.LastRunReport().finished &&
                       window.ResultModel()->AnnouncedExtent() == form.超级列表框_采集宝贝.Extent();
    if (ended) loop.quit();
  });
  const std::uint64_t requestsBefore = sandbox.server.SearchRequestCount();
  const auto began = Clock::now();
  const double cpuBefore = ThreadCpuSeconds();
  const double processCpuBefore = ProcessCpuSeconds();
  auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
  app->measuring = true;
  app->runStart = Clock::now();
  form.按钮_开始采集.Click();
  sinceTick.start();
  ticker.start();
  loop.exec();
  app->measuring = false;
  figures.seconds = std::chrono::duration<double>(Clock::now() - began).count();
  figures.uiCpuSeconds = ThreadCpuSeconds() - cpuBefore;
  figures.processCpuSeconds = ProcessCpuSeconds() - processCpuBefore;
  engine::JoinCollection(state);
  figures.rows = window.ResultModel()->rowCount();
  figures.refreshes = window.ResultModel()->RefreshCount() - refreshesBefore;
  figures.pages = sandbox.server.SearchRequestCount() - requestsBefore;
  return figures;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TimedApplication app(argc, argv);
  Sandbox sandbox;
  const std::string keywords = Keywords();

  int headlessRows = 0;
  HeadlessSeconds(sandbox, keywords, headlessRows);  // warms the sandbox's catalogue
  double headless = 1e9;
  double headlessCpu = 1e9;
  WindowFigures window;
  window.seconds = 1e9;
  std::string stalls;  // each windowed run's longest stall, in order
  for (int round = 0; round < 3; ++round) {
    double cpu = 0;
    headless = std::min(headless, HeadlessSeconds(sandbox, keywords, headlessRows, &cpu));
    headlessCpu = std::min(headlessCpu, cpu);
    const WindowFigures figures = WindowSeconds(sandbox, keywords);
    char figure[32];
    std::snprintf(figure, sizeof figure, "%s%.1f", round ? ", " : "", figures.longestStallMs);
    stalls += figure;
    window.longestStallMs = std::max(window.longestStallMs, figures.longestStallMs);
    if (figures.seconds < window.seconds) {
      const double stall = window.longestStallMs;
      window = figures;
      window.longestStallMs = stall;
    }
  }

  std::printf("main window: %d rows (%d headless) from %llu pages\n", window.rows, headlessRows,
              static_cast<unsigned long long>(window.pages));
  std::printf("fastest of 3: headless %.3f s, with the window %.3f s; ratio %.3f (goal <= 1.2)\n",
              headless, window.seconds, window.seconds / headless);
  std::printf(
      "longest UI-thread stall in the 3 windowed runs: %.1f ms (goal <= 50); by run: %s ms\n",
      window.longestStallMs, stalls.c_str());
  const auto* timed = static_cast<TimedApplication*>(QCoreApplication::instance());
  std::printf("longest event on the UI thread in those runs: %.1f ms (%.1f ms of it CPU): %s\n",
              timed->longestEventMs, timed->longestEventCpuMs, timed->longestEvent.c_str());
  std::printf("UI thread CPU during the fastest windowed run: %.3f s (%.0f%% of it)\n",
              window.uiCpuSeconds, 100 * window.uiCpuSeconds / window.seconds);
  std::printf(
      "process CPU (sandbox included), least of 3: headless %.3f s, with the window "
      "%.3f s; ratio %.3f\n",
      headlessCpu, window.processCpuSeconds, window.processCpuSeconds / headlessCpu);
  std::printf("list model refreshes: %d for %llu pages\n", window.refreshes,
              static_cast<unsigned long long>(window.pages));
  return 0;
}
