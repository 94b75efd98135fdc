// The Qt tests run with a QApplication on the offscreen platform, whatever the environment.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <memory>

#include "qt/desktop_program.h"

int main(int argc, char* argv[]) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (at build time) needs no application.
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  corvane::qt::PrepareBrowserEnvironment();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
