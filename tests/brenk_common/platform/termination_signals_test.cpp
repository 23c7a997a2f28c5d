#include "brenk_common/platform/termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdlib>

namespace {

// In a process of its own: quitting the application ends every later event loop of the process.
TEST(TerminationSignals, SigtermEndsTheProgramThroughTheNormalQuit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        brenk::quitOnTerminationSignals();
        bool cleanedUp = false;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         [&cleanedUp] { cleanedUp = true; });
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        // A failure to quit ends with another code instead of hanging.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
        const int code = QCoreApplication::exec();
        std::_Exit(code == 0 && cleanedUp ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
