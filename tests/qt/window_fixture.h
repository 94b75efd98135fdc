// The main window on a fresh form and state, with the program directory in a temporary folder
// and, for the tests that run collections, the in-process sandbox signed in.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "qt/main_window.h"
#include "qt/qt_text.h"
#include "sim/sandbox_configuration.h"
#include "sim/sandbox_server.h"
#include "sim/sandbox_sign_in.h"
#include "state/main_form.h"
#include "state/shared_state.h"
#include "support/temp_dir.h"
#include "web/cookie_text.h"

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << text.toStdString();
}

namespace corvane::testing {

// Generous bound for waits on a condition (the machine may be loaded).
inline constexpr int kWaitMs = 60000;

inline QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

class WindowTest : public ::testing::Test {
 protected:
  // The filter keyword file is written before the window opens, when given.
  void OpenWindow(bool withSandbox = false, const char* filterFileText = nullptr) {
    state::Configuration configuration;
    configuration.programDirectory = dir_.Path();
    if (filterFileText) {
      std::filesystem::create_directories(dir_.Path() / "data");
      std::ofstream(dir_.Path() / "data" / "filtration.ini", std::ios::binary)
          << qt::ToCp936(Q(filterFileText));
    }
    if (withSandbox) {
      sandbox_.emplace();
      sandbox_->Start();
      sim::PointAtSandbox(configuration, *sandbox_);
    }
    state_ = std::make_unique<state::SharedState>(configuration);
    if (withSandbox) {
      state_->sessionCookies = sim::SignInToSandbox(*sandbox_, state_->webClient);
      state_->sessionToken = web::CookieValue(state_->sessionCookies, "_tb_token_").value_or("");
      ASSERT_FALSE(state_->sessionToken.empty());
    }
    form_ = std::make_unique<state::MainForm>();
    window_ = std::make_unique<qt::MainWindow>(*state_, *form_);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  void TearDown() override {
    window_.reset();  // closes and joins a run still going
    form_.reset();
    state_.reset();
  }

  template <typename Widget = QWidget>
  Widget* Find(const char* name) {
    auto* widget = window_->findChild<Widget*>(Q(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  QString StatusPart(int part) {
    auto* label = Find<QLabel>(("状态条1_part" + std::to_string(part)).c_str());
    return label ? label->text() : QString();
  }

  // A run's end as the window shows it: every row in the view, and the button itself enabled
  // too (it follows the form's button a moment later), so the next click is not lost on a
  // disabled button.
  bool RunEnded() {
    return form_->按钮_开始采集.IsEnabled() && Find<QPushButton>("按钮_开始采集")->isEnabled() &&
           state_->LastRunReport().finished &&
           window_->ResultView()->model()->rowCount() == form_->超级列表框_采集宝贝.RowCount();
  }

  TempDir dir_;
  std::optional<sim::SandboxServer> sandbox_;
  std::unique_ptr<state::SharedState> state_;
  std::unique_ptr<state::MainForm> form_;
  std::unique_ptr<qt::MainWindow> window_;
};

// Collects the warnings that QAbstractItemModelTester reports in its Warning mode.
class WarningCollector {
 public:
  WarningCollector() {
    instance_ = this;
    previous_ = qInstallMessageHandler(&Handle);
  }
  ~WarningCollector() {
    qInstallMessageHandler(previous_);
    instance_ = nullptr;
  }
  std::vector<std::string> Warnings() {
    std::lock_guard lock(mutex_);
    return warnings_;
  }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || !instance_) return;
    if (!context.category || std::string_view(context.category) != "qt.modeltest") return;
    std::lock_guard lock(instance_->mutex_);
    instance_->warnings_.push_back(message.toStdString());
  }
  static inline WarningCollector* instance_ = nullptr;
  QtMessageHandler previous_ = nullptr;
  std::mutex mutex_;
  std::vector<std::string> warnings_;
};

}  // namespace corvane::testing
