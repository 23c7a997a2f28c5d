#include <QApplication>
#include <QCoroTask>
#include <cstdio>

#include "aac_encoder/encoder_plugin_loader.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/config.h"
#include "brenk_common/logging/app_logging_initializer.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/global_provider_container.h"
#include "kestrova/core/kestrova_application.h"
#include "kestrova/core/main_window.h"
#include "kestrova/core/session_startup.h"
#include "kestrova/core/startup_options.h"
#include "kestrova/core/theme_binding.h"

int main(int argc, char** argv) {
  // Crash capture first, so every later failure is recorded.
  brenk::AppLoggingInitializer::installHooks();
  kestrova::KestrovaApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kestrova"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kestrova"));
  QApplication::setOrganizationName(QStringLiteral("kestrova"));

  QString error;
  const auto options = kestrova::parseStartupOptions(QApplication::arguments(),
                                                     qEnvironmentVariable("KESTROVA_CONFIG"), &error);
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

  std::unique_ptr<kestrova::ThemeBinding> themeBinding;
  std::unique_ptr<kestrova::MainWindow> window;
  std::unique_ptr<kestrova::SignInServices> signIn;
  brenk::ProviderSubscription logRelay;
  brenk::AppLoggingInitializer::enableCrashReporting([&window, &themeBinding, &signIn, &logRelay]() -> QCoro::Task<> {
    brenk::logInfo(QStringLiteral("API base address: ") + brenk::Config::apiBaseUrl());
    brenk::AppLoggingInitializer::setAppVersion(brenk::Config::values().appVersion);
    co_await brenk::AppLoggingInitializer::initialize();
    signIn = co_await kestrova::startSignInServices();
    auto& container = brenk::initializeGlobalProviderContainer();
    logRelay = kestrova::attachFrontendLogRelay(container);
    themeBinding = std::make_unique<kestrova::ThemeBinding>(container);
    window = std::make_unique<kestrova::MainWindow>();
    window->show();
    if (signIn) co_await kestrova::restoreSignIn(container);
  });
  return QApplication::exec();
}
