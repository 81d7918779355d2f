// The main of every test binary: an isolated environment, the Qt application object of the
// binary's kind, and GoogleTest. Built three times: PAGORA_TEST_APP_CORE, _GUI or _WIDGETS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>

#include "support/child_process.h"
#include "support/environment.h"

#if defined(PAGORA_TEST_APP_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(PAGORA_TEST_APP_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#if defined(PAGORA_TEST_APP_WIDGETS) || defined(PAGORA_TEST_APP_GUI)
#include "platform/win/fonts.h"
#endif

int main(int argc, char** argv) {
  // Before any Qt object exists: test discovery runs binaries without CTest's environment.
  // A child started by a test shares its parent's environment.
  const bool child = testing_support::IsChildInvocation(argc, argv);
  if (!child) testing_support::SetUpIsolatedEnvironment();
  std::setlocale(LC_ALL, "");

  int rc = 0;
  {
    TestApplication app(argc, argv);
#if defined(PAGORA_TEST_APP_WIDGETS) || defined(PAGORA_TEST_APP_GUI)
    platform::InstallFontSubstitutions();
#endif
    if (!testing_support::RunChildIfAsked(argc, argv, &rc)) {
      ::testing::InitGoogleMock(&argc, argv);
      rc = RUN_ALL_TESTS();
    }
  }
  if (!child) testing_support::TearDownIsolatedEnvironment();
  return rc;
}
