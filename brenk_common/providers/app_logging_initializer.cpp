/*
 * Routes failures that reached no other handler, and the toolkit's critical messages, to the log
 * and to OpenObserve telemetry. installHooks() sets the handlers; they lead to the report
 * functions, which drop keyboard noise and start submitErrorAsTelemetry(). Telemetry is skipped
 * while the service is not initialised, and setAppVersion() must come before initialize() for the
 * service to get the version. The report functions swallow their own exceptions, so a failed
 * report does not raise another failure.
 */
#include "brenk_common/providers/app_logging_initializer.h"

#include <execinfo.h>

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/logging/open_observe_logging_service.h"
#include "brenk_common/logging/secret_redaction.h"
#include "brenk_common/providers/provider_element.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"

namespace brenk {

namespace {

// A function-local static is built on first use, whatever the order in which source files are
// initialised.
std::optional<QString>& versionSlot() {
  static std::optional<QString> version;
  return version;
}

QtMessageHandler previousMessageHandler = nullptr;
// Per thread: a critical message raised while another is being reported on the same thread is
// printed but not reported, which stops endless recursion.
thread_local bool inMessageHandler = false;
bool hooksInstalled = false;

// Also false when no application object exists.
bool onUiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

QString textOf(std::exception_ptr error) { return errorText(error); }

Json stackProperty(const QString& stackTrace) {
  Json properties = Json::object();
  properties["stackTrace"] = stackTrace.toStdString();
  return properties;
}

// The frames of the current thread, for failures that end the process.
QString currentStack() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  // The array and its texts are one malloc'ed block, so a single free releases it. On failure it
  // is null and the text stays empty.
  char** symbols = backtrace_symbols(frames, count);
  QString text;
  for (int i = 0; symbols && i < count; ++i) text += QString::fromLocal8Bit(symbols[i]) + QLatin1Char('\n');
  std::free(symbols);
  return text;
}

// Lets a fatal record's flush run before the process ends, for a few seconds at most.
void drainBeforeExit() {
  if (!onUiThread()) return;
  auto& service = OpenObserveLoggingService::instance();
  QElapsedTimer elapsed;
  elapsed.start();
  // The flush needs the event loop to make progress, so events are processed here, up to 20 ms at
  // a time, until it ends or 3 seconds have passed.
  while (service.isFlushing() && elapsed.elapsed() < 3000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

void onTerminate() {
  // If reporting itself ends in terminate, the second entry goes straight to abort().
  static bool terminating = false;
  if (!terminating) {
    terminating = true;
    std::exception_ptr error = std::current_exception();
    // terminate can run without an active exception, as when a joinable std::thread is destroyed;
    // the report still needs an error to carry.
    if (!error) error = std::make_exception_ptr(Error(QStringLiteral("terminate called without an exception")));
    if (onUiThread()) {
      AppLoggingInitializer::reportUncaughtPlatformError(error, currentStack());
      drainBeforeExit();
    } else {
      // A worker thread only prints: the process is about to abort, and a call queued to the UI
      // thread might not run before that.
      std::fprintf(stderr, "Uncaught error on a worker thread: %s\n", qPrintable(errorText(error)));
    }
  }
  // A terminate handler must not return.
  std::abort();
}

// Every message of the toolkit (and of qDebug/qWarning in the program) passes here: what it prints
// or records is redacted first, so an address with a token in it never reaches stderr or a log.
void onToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& raw) {
  const QString message = redactSecrets(raw);
  if (previousMessageHandler) {
    previousMessageHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
  // Only critical messages go on to be reported; the other types end here, already printed.
  if (type != QtCriticalMsg || inMessageHandler) return;
  inMessageHandler = true;
  const auto error = std::make_exception_ptr(FrameworkFailure(message));
  if (onUiThread()) {
    AppLoggingInitializer::reportFrameworkFailure(error, QString());
  } else if (auto* app = QCoreApplication::instance()) {
    // The lambda holds its own reference to the exception, so the error outlives this call until
    // the application's thread runs the report.
    QMetaObject::invokeMethod(
        app, [error] { AppLoggingInitializer::reportFrameworkFailure(error, QString()); }, Qt::QueuedConnection);
  }
  inMessageHandler = false;
}

}  // namespace

void AppLoggingInitializer::setAppVersion(std::optional<QString> version) { versionSlot() = std::move(version); }
std::optional<QString> AppLoggingInitializer::appVersion() { return versionSlot(); }

QCoro::Task<> AppLoggingInitializer::initialize() {
  LoggingConfig::current();
  // The version is read once, here; one stored later does not reach the service through this call.
  co_await OpenObserveLoggingService::instance().initialize(versionSlot().value_or(QStringLiteral("unknown")));
}

QString AppLoggingInitializer::platformInfo() { return OpenObserveLoggingService::platformName(); }

QString AppLoggingInitializer::buildMode() {
#ifdef NDEBUG
  return QStringLiteral("release");
#else
  return QStringLiteral("debug");
#endif
}

bool AppLoggingInitializer::isKeyboardNoise(const QString& text) {
  // Qt's keyboard state lives in its xkb and key-mapper sources; their complaints about keys
  // already held down are state noise, not failures of the program.
  if (text.contains(QStringLiteral("QKeyMapper::assertKeyEventIsRegular"))) return true;
  // Both texts must occur, so other complaints from that source still count as failures.
  return text.contains(QStringLiteral("qxkbcommon.cpp")) && text.contains(QStringLiteral("physical key"));
}

void AppLoggingInitializer::installHooks() {
  setEscapedExceptionHandler([](std::exception_ptr error) { reportUncaughtZoneError(error, QString()); });
  // The hooks below go in once. A second qInstallMessageHandler() would return onToolkitMessage
  // itself as the previous handler, and it would then call itself without end.
  if (hooksInstalled) return;
  hooksInstalled = true;
  previousMessageHandler = qInstallMessageHandler(onToolkitMessage);
  std::set_terminate(onTerminate);
}

// An empty `appBody` installs the hooks alone. Otherwise the body is passed to the coroutine as a
// parameter, not a capture: parameters live in the coroutine's frame, while the temporary lambda
// is gone after the first suspension.
void AppLoggingInitializer::enableCrashReporting(std::function<QCoro::Task<>()> appBody) {
  installHooks();
  if (!appBody) return;
  // The body runs detached: whatever escapes it, now or after any suspension, reaches the guard.
  spawn([](std::function<QCoro::Task<>()> body) -> QCoro::Task<> { co_await body(); }(std::move(appBody)));
}

// Keeps exceptions from unwinding through the caller: one that is thrown is reported, and the
// event then counts as not handled.
bool AppLoggingInitializer::guardEventDelivery(const std::function<bool()>& deliver) noexcept {
  try {
    return deliver();
  } catch (...) {
    reportUncaughtPlatformError(std::current_exception(), QString());
    return false;
  }
}

void AppLoggingInitializer::reportFrameworkFailure(std::exception_ptr error, const QString& stackTrace) noexcept {
  try {
    if (isKeyboardNoise(textOf(error))) return;
    // Sent as non-fatal, so submitErrorAsTelemetry() does not flush it at once, and no critical
    // log line is written here.
    spawn(submitErrorAsTelemetry(error, false, stackTrace));
  } catch (...) {
  }
}

// Returns true in every case, for ignored noise and failed reports too.
bool AppLoggingInitializer::reportUncaughtPlatformError(std::exception_ptr error, const QString& stackTrace) noexcept {
  try {
    const QString text = textOf(error);
    if (isKeyboardNoise(text)) return true;
    // Logged before the telemetry, which does nothing while the service is not initialised.
    logCritical(QStringLiteral("Uncaught platform error: ") + text, stackProperty(stackTrace));
    spawn(submitErrorAsTelemetry(error, true, stackTrace));
  } catch (...) {
  }
  return true;
}

void AppLoggingInitializer::reportUncaughtZoneError(std::exception_ptr error, const QString& stackTrace) noexcept {
  try {
    const QString text = textOf(error);
    if (isKeyboardNoise(text)) return;
    logCritical(QStringLiteral("Uncaught zone error: ") + text, stackProperty(stackTrace));
    spawn(submitErrorAsTelemetry(error, true, stackTrace));
  } catch (...) {
  }
}

// The parameters are taken by value because the report functions spawn this and return without
// waiting; the coroutine's frame then owns them.
QCoro::Task<> AppLoggingInitializer::submitErrorAsTelemetry(std::exception_ptr error, bool isFatal,
                                                           QString stackTrace) {
  try {
    auto& service = OpenObserveLoggingService::instance();
    if (!service.isInitialized()) co_return;
    Json properties = Json::object();
    properties["platform"] = platformInfo().toStdString();
    properties["buildMode"] = buildMode().toStdString();
    properties["timestamp"] = Clock::global().now().toUtc().toIso8601().toStdString();
    service.trackException(error, stackTrace, properties, isFatal);
  } catch (...) {
    co_return;
  }
  // Only a fatal record is flushed right away; onTerminate() gives that flush time through
  // drainBeforeExit().
  if (!isFatal) co_return;
  try {
    co_await OpenObserveLoggingService::instance().flush();
  } catch (...) {
  }
}

void ProviderErrorLoggingObserver::providerDidFail(const ProviderElementBase& holder, std::exception_ptr error) {
  // The typeid text serves as the label in the log message when the holder has no name.
  providerDidFail(holder.name(), QString::fromLatin1(typeid(holder).name()), holder.name(), error);
}

void ProviderErrorLoggingObserver::providerDidFail(const QString& name, const QString& typeName,
                                                   const QString& providerText, std::exception_ptr error,
                                                   const QString& stackTrace) {
  Json properties = Json::object();
  properties["provider"] = providerText.toStdString();
  properties["error"] = errorText(error).toStdString();
  properties["stackTrace"] = stackTrace.toStdString();
  logError(QStringLiteral("Provider failed: ") + (name.isEmpty() ? typeName : name), properties);
}

}  // namespace brenk
