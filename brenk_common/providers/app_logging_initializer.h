#pragma once

#include <QString>
#include <QCoroTask>
#include <exception>
#include <functional>
#include <optional>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/provider_observer.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// A failure that the UI toolkit reported about itself (a critical message).
class FrameworkFailure : public Error {
 public:
  using Error::Error;
  QString toString() const override { return message(); }
};

// Starts the structured log buffer and turns every failure that nothing else handled into log
// records:
//  - toolkit failures (critical messages of the toolkit): printed as usual, one exception record
//    at "error";
//  - uncaught failures (escaping an event handler, or ending the process through terminate): a
//    "critical" trace "Uncaught platform error: …" and a fatal exception record, flushed at once;
//  - failures escaping the start-up sequence or any fire-and-forget coroutine: a "critical" trace
//    "Uncaught zone error: …" and a fatal exception record, flushed at once.
class AppLoggingInitializer {
 public:
  // The installed package's version; start-up sets it before initialize.
  static void setAppVersion(std::optional<QString> version);
  static std::optional<QString> appVersion();

  // Makes sure the logging configuration exists, then initialises the buffer with the app
  // version ("unknown" when none was set).
  static QCoro::Task<> initialize();

  // Installs the hooks, then runs the app body under the guard; returns at once.
  static void enableCrashReporting(std::function<QCoro::Task<>()> appBody);
  // The hooks alone (idempotent).
  static void installHooks();

  // Runs one event delivery; a failure that escapes it is reported as uncaught and the event
  // counts as not handled. The application's notify override calls this.
  static bool guardEventDelivery(const std::function<bool()>& deliver) noexcept;

  // The three hooks.
  static void reportFrameworkFailure(std::exception_ptr error, const QString& stackTrace) noexcept;
  static bool reportUncaughtPlatformError(std::exception_ptr error, const QString& stackTrace) noexcept;
  static void reportUncaughtZoneError(std::exception_ptr error, const QString& stackTrace) noexcept;

  // Keyboard-state noise of the toolkit, ignored by every hook.
  static bool isKeyboardNoise(const QString& text);
  static QString platformInfo();
  static QString buildMode();

  // The common path into the buffer: an exception record with "platform", "buildMode" and
  // "timestamp"; a fatal one is flushed and waited for. Never fails.
  static QCoro::Task<> submitErrorAsTelemetry(std::exception_ptr error, bool isFatal, QString stackTrace);
};

// Logs the failures of state holders: "Provider failed: " and the holder's name. Start-up
// gives the container one as its only observer.
class ProviderErrorLoggingObserver : public ProviderObserver {
 public:
  void providerDidFail(const ProviderElementBase& holder, std::exception_ptr error) override;
  // `name` empty: the holder's type name stands in.
  static void providerDidFail(const QString& name, const QString& typeName, const QString& providerText,
                              std::exception_ptr error, const QString& stackTrace = {});
};

}  // namespace brenk
