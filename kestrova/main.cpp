#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QCoroTask>
#include <cstdio>

#include "aac_encoder/encoder_plugin_loader.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/providers/app_logging_initializer.h"
#include "brenk_common/platform/termination_signals.h"
#include "brenk_common/widgets/exposed_window_repaint.h"
#include "kestrova/core/app_startup.h"
#include "kestrova/core/font_configuration_read.h"
#include "kestrova/core/kestrova_application.h"
#include "kestrova/core/startup_options.h"
#include "kestrova/core/startup_probe.h"
#include "kestrova/core/tour/screen_tour.h"

int main(int argc, char** argv) {
  // Crash capture first, so every later failure is recorded.
  brenk::AppLoggingInitializer::installHooks();
  // The window's text needs the system's font configuration: it is read on a thread of its own,
  // on another core where there is one, beside the connection to the display and the plugin
  // load. The bare window of the start-up probe shows no text and reads none.
  const QByteArray probe = qgetenv("KESTROVA_STARTUP_PROBE");
  kestrova::FontConfigurationRead fontConfiguration;
  if (probe != "bare") fontConfiguration.start();
  kestrova::KestrovaApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kestrova"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kestrova"));
  QApplication::setOrganizationName(QStringLiteral("kestrova"));
  // Every window's first frame is drawn once it is on the screen (no black first openings).
  brenk::ExposedWindowRepaint::install();
  // A stop request from the session or a terminal quits like the window's close does.
  brenk::quitOnTerminationSignals();

  QString error;
  const auto options = kestrova::parseStartupOptions(QApplication::arguments(),
                                                     qEnvironmentVariable("KESTROVA_CONFIG"), &error,
                                                     qEnvironmentVariable("KESTROVA_OPEN"));
  if (!options) {
    std::fprintf(stderr, "kestrova: %s\n", qPrintable(error));
    return 2;
  }
  try {
    kestrova::applyStartupConfiguration(*options);
  } catch (const brenk::Error& e) {
    std::fprintf(stderr, "kestrova: %s\n", qPrintable(e.toString()));
    return 2;
  }

  // The encoder plugin is loaded at start; it is destroyed (finishing an open recording) before
  // the application object.
  QString pluginError;
  const auto encoderPlugin = kestrova::startEncoderPlugin(&pluginError);
  if (!pluginError.isEmpty()) std::fprintf(stderr, "kestrova: %s\n", qPrintable(pluginError));

  // KESTROVA_STARTUP_PROBE=exit: print the time from process start to the first window shown and
  // the resident memory, then quit (scripts/measure-startup.sh); "bare" does the same for a plain
  // window built the same way.
  if (!probe.isEmpty()) kestrova::installStartupProbe(probe == "bare");
  if (probe == "bare") {
    QMainWindow bare;
    bare.setWindowTitle(QStringLiteral("Kestrova"));
    bare.resize(1280, 800);
    bare.show();
    return QApplication::exec();
  }

  // Read before the toolkit lists the fonts (the theme's first step), which would read it again.
  fontConfiguration.wait();
  // The start-up body runs inside the crash-capture guard, each step awaited before the next.
  kestrova::AppStartup startup;
  startup.setVortaStandalone(options->vortaStandalone);
  // Measured against the bare window, the program's window keeps the same fixed size.
  startup.setRemembersWindowGeometry(probe.isEmpty());
  if (!options->openLocation.isEmpty()) {
    if (kestrova::isOpenableLocation(options->openLocation, &error)) {
      startup.setOpenLocation(options->openLocation);
    } else {
      std::fprintf(stderr, "kestrova: %s\n", qPrintable(error));
    }
  }
  if (!options->tourFile.isEmpty()) {
    try {
      startup.setTour(kestrova::ScreenTour::stopsFromFile(options->tourFile));
    } catch (const brenk::Error& e) {
      std::fprintf(stderr, "kestrova: %s\n", qPrintable(e.toString()));
      return 2;
    }
  }
  brenk::AppLoggingInitializer::enableCrashReporting([&startup]() -> QCoro::Task<> { co_await startup.run(); });
  return QApplication::exec();
}
