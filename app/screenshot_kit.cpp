/*
 * Helpers shared by the screenshot tools: argument checking, PNG saving, a fresh program folder, a
 * sandbox session, and event pumping. SaveModalDialog and the waits rely on SettleUntil, which
 * runs the Qt event loop in short slices. SignedInSandbox chains ProgramFolder, the sandbox start
 * and sign-in, and leaves `state` null when no session token comes back.
 */
#include "screenshot_kit.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <iostream>

#include "platform/files.h"
#include "sim/sandbox_configuration.h"
#include "sim/sandbox_sign_in.h"
#include "text/charset.h"
#include "web/cookie_text.h"

namespace corvane::screenshots {

// Example: "tool a.png b.png" with count 2 gives three arguments, and the tool's own name is
// dropped to return {a.png, b.png}. Any other count returns nullopt.
std::optional<QStringList> Pictures(int count, const char* usage) {
  QStringList arguments = QApplication::arguments();
  if (arguments.size() != count + 1) {
    std::cerr << usage << "\n";
    return std::nullopt;
  }
  arguments.removeFirst();
  return arguments;
}

bool SavePicture(const QPixmap& picture, const QString& path, const std::string& tool) {
  if (picture.save(path, "PNG")) return true;
  std::cerr << tool << ": cannot write " << path.toStdString() << "\n";
  return false;
}

// The zero-delay timer fires only once `open` has entered the dialog's own loop. A modal dialog
// that has not appeared within 10 s leaves `saved` false. reject() ends that loop, so `open`
// returns afterwards.
bool SaveModalDialog(const std::function<void()>& open, const QString& path, int settleMs,
                     const std::string& tool) {
  bool saved = false;
  // The dialog's own loop runs until it is closed: the picture is taken from inside it.
  QTimer::singleShot(0, [&] {
    QDialog* shown = nullptr;
    SettleUntil([&] { return (shown = qobject_cast<QDialog*>(QApplication::activeModalWidget())); },
                10000);
    if (!shown) return;
    Settle(settleMs);
    saved = shown->grab().save(path, "PNG");
    shown->reject();
  });
  open();
  if (!saved) {
    std::cerr << tool << ": cannot render the dialog into " << path.toStdString() << "\n";
  }
  return saved;
}

// The folder under the temp directory is reused across starts, and the filter file is rewritten on
// each call.
std::filesystem::path ProgramFolder(const std::string& tool) {
  const auto directory = std::filesystem::temp_directory_path() / tool;
  std::filesystem::create_directories(directory / "data");
  platform::WriteWholeFile(directory / "data" / "filtration.ini", text::T("二手|仿品|高仿"));
  return directory;
}

// When sign-in fails, the sandbox has still been started, but `state` stays null, which callers
// test.
SignedInSandbox::SignedInSandbox(const std::string& tool) {
  sandbox.Start();
  sim::PointAtSandbox(configuration, sandbox);
  configuration.programDirectory = ProgramFolder(tool);
  auto shared = std::make_unique<state::SharedState>(configuration);
  shared->sessionCookies = sim::SignInToSandbox(sandbox, shared->webClient);
  // A missing "_tb_token_" cookie yields an empty token, which counts as a failed sign-in.
  shared->sessionToken = web::CookieValue(shared->sessionCookies, "_tb_token_").value_or("");
  if (shared->sessionToken.empty()) {
    std::cerr << tool << ": signing in to the sandbox failed\n";
    return;
  }
  state = std::move(shared);
}

// Each pass processes events for at most 20 ms. `done` is checked once more at the end, so a
// condition that turns true in the last slice still counts.
bool SettleUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Settle always runs the full `ms`, because its condition never holds.
void Settle(int ms) {
  SettleUntil([] { return false; }, ms);
}

}  // namespace corvane::screenshots
