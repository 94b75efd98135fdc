// Start-up of the desktop program on the sandbox: the time from process start to the sign-in
// page painted in the authorization window (median of several cold starts, each a new
// process), and the memory of the whole program at that moment: the peak resident size of
// the program's own process, and the proportional resident size of it and the browser's
// helper processes together. The baseline is the same page in a bare browser view: a process
// that starts the same sandbox and loads the same URL in a QWebEngineView, and nothing else.
//
//   bench_startup [STARTS]      (default 7 of each kind, alternately)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "auth/session_capture.h"
#include "qt/authorization_window.h"
#include "qt/desktop_program.h"
#include "sim/sandbox_configuration.h"
#include "sim/sandbox_server.h"

extern char** environ;

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

constexpr const char* kStartVariable = "CORVANE_BENCH_STARTED_NS";

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// A field of /proc/PID/status or smaps_rollup, in kB.
long long ProcKb(const std::string& file, const std::string& field) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atoll(line.c_str() + field.size() + 1);
  }
  return 0;
}

// This process and every process below it.
std::vector<int> ProcessTree() {
  std::map<int, std::vector<int>> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    char state;
    int parent;
    rest >> state >> parent;
    children[parent].push_back(std::stoi(name));
  }
  std::vector<int> tree{getpid()};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (int child : children[tree[i]]) tree.push_back(child);
  }
  return tree;
}

// True once the view shows something other than its background.
bool Painted(QWidget& view) {
  const QImage image = view.grab().toImage();
  if (image.isNull()) return false;
  const QRgb background = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      if (image.pixel(x, y) != background) return true;
    }
  }
  return false;
}

// Reports once the page has loaded and the view has painted it, then ends the program.
void ReportWhenPainted(QWebEngineView& view, long long startedNs) {
  QObject::connect(view.page(), &QWebEnginePage::loadFinished, &view, [&view, startedNs](bool) {
    auto* poll = new QTimer(&view);
    QObject::connect(poll, &QTimer::timeout, &view, [&view, poll, startedNs] {
      if (!Painted(view)) return;
      poll->stop();
      const double ms = (NowNs() - startedNs) / 1e6;
      long long pss = 0;
      const std::vector<int> tree = ProcessTree();
      for (int pid : tree) {
        pss += ProcKb("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss");
      }
      std::printf("RESULT %.1f %lld %lld %zu\n", ms, ProcKb("/proc/self/status", "VmHWM"), pss,
                  tree.size());
      std::fflush(stdout);
      QApplication::closeAllWindows();
      QApplication::quit();
    });
    poll->start(2);
  });
}

int Child(const std::string& kind) {
  const long long startedNs = std::atoll(std::getenv(kStartVariable));
  qt::PrepareBrowserEnvironment();
  int argc = 1;
  char name[] = "bench_startup";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  sim::SandboxServer sandbox;
  sandbox.Start();
  state::Configuration configuration;
  sim::PointAtSandbox(configuration, sandbox);
  // A program folder of its own, so no run store of an earlier start asks to be continued.
  const QTemporaryDir folder;
  configuration.programDirectory = folder.path().toStdString();
  if (kind == "bare") {
    QWebEngineProfile profile;
    auto view = std::make_unique<QWebEngineView>();
    view->setPage(new QWebEnginePage(&profile, view.get()));
    view->resize(456, 296);
    view->show();
    ReportWhenPainted(*view, startedNs);
    view->load(QUrl::fromEncoded(QByteArray::fromStdString(auth::SignInUrl(configuration))));
    const int code = QApplication::exec();
    view.reset();
    return code;
  }
  qt::DesktopProgramHooks hooks;
  hooks.started = [startedNs](qt::AuthorizationWindow& window, state::SharedState&) {
    ReportWhenPainted(*window.Browser(), startedNs);
  };
  return qt::RunDesktopProgram(configuration, hooks);
}

struct Start {
  double ms = 0;
  double peakMb = 0;
  double wholeMb = 0;
  int processes = 0;
};

Start Spawn(const std::string& self, const std::string& kind) {
  int out[2];
  if (pipe(out) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string started = std::string(kStartVariable) + "=" + std::to_string(NowNs());
  std::vector<std::string> environment{started};
  for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string child = "--child", kindArgument = kind, path = self;
  char* argv[] = {path.data(), child.data(), kindArgument.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) std::exit(1);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Start start;
  long long peakKb = 0, wholeKb = 0;
  const std::size_t at = text.find("RESULT ");
  if (at == std::string::npos || std::sscanf(text.c_str() + at, "RESULT %lf %lld %lld %d",
                                             &start.ms, &peakKb, &wholeKb, &start.processes) != 4) {
    std::fprintf(stderr, "bench_startup: a %s start reported nothing:\n%s\n", kind.c_str(),
                 text.c_str());
    std::exit(1);
  }
  start.peakMb = peakKb / 1024.0;
  start.wholeMb = wholeKb / 1024.0;
  return start;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  if (argc == 3 && std::string(argv[1]) == "--child") return Child(argv[2]);
  const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::map<std::string, std::vector<Start>> runs;
  for (int i = 0; i < starts; ++i) {
    for (const char* kind : {"program", "bare"}) runs[kind].push_back(Spawn(self, kind));
  }
  const auto median = [&](const char* kind, double Start::*field) {
    std::vector<double> values;
    for (const Start& start : runs[kind]) values.push_back(start.*field);
    return Median(values);
  };
  std::printf("cold starts: %d of each kind, alternately (%s)\n", starts,
              std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "display");
  std::printf(
      "sign-in page painted: median %.1f ms; bare browser view with the same page: median "
      "%.1f ms\n",
      median("program", &Start::ms), median("bare", &Start::ms));
  std::printf("peak memory of the program's process: %.1f MB; bare view: %.1f MB\n",
              median("program", &Start::peakMb), median("bare", &Start::peakMb));
  std::printf("whole program with the browser (PSS of %d processes): %.1f MB; bare view: %.1f MB\n",
              runs["program"].front().processes, median("program", &Start::wholeMb),
              median("bare", &Start::wholeMb));
  return 0;
}
