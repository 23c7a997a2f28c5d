/*
 * Filters log calls by level and passes them to the single OpenObserveLoggingService. The free
 * functions all end in logMessage(), which drops records below the minimum level or before the
 * service is initialised. LogUtils adds dependency and metric records under the same
 * initialisation check, and UserNotificationLogger builds on the free functions. LoggingMethods
 * goes straight to the service it was given.
 */
#include "brenk_common/logging/logging.h"

namespace brenk {

namespace {

void logMessage(const QString& message, Severity severity, const std::optional<Json>& properties) noexcept {
  // Even creating the service or copying properties can throw; everything is swallowed here, since
  // the function is noexcept and an escaping exception would end the program.
  try {
    LoggingConfig::current();
    if (!shouldLog(logLevelOf(severity))) return;
    auto& service = OpenObserveLoggingService::instance();
    if (!service.isInitialized()) return;
    service.trackTrace(message, properties, severity);
  } catch (...) {
  }
}

}  // namespace

const LoggingConfig& LoggingConfig::current() {
  static const LoggingConfig config;
  return config;
}

bool shouldLog(LogLevel level) {
  // Compares enumerator positions, so LogLevel must stay ordered from least to most severe. With
  // the minimum at info (1), debug (0) is dropped and warning (2) passes.
  return static_cast<int>(level) >= static_cast<int>(LoggingConfig::current().minimumLevel());
}

LogLevel logLevelOf(Severity severity) {
  switch (severity) {
    case Severity::verbose:
      return LogLevel::debug;
    case Severity::information:
      return LogLevel::info;
    case Severity::warning:
      return LogLevel::warning;
    case Severity::error:
      return LogLevel::error;
    case Severity::critical:
      return LogLevel::critical;
  }
  // Reached only by a value outside the enumerators, which is then treated as info.
  return LogLevel::info;
}

void logInfo(const QString& message, const std::optional<Json>& properties) {
  logMessage(message, Severity::information, properties);
}
void logWarning(const QString& message, const std::optional<Json>& properties) {
  logMessage(message, Severity::warning, properties);
}
void logError(const QString& message, const std::optional<Json>& properties) {
  logMessage(message, Severity::error, properties);
}
void logCritical(const QString& message, const std::optional<Json>& properties) {
  logMessage(message, Severity::critical, properties);
}

void LoggingMethods::info(const QString& message, const std::optional<Json>& properties) const {
  service_->trackTrace(message, properties, Severity::information);
}

void LogUtils::logApiCall(const QString& endpoint, const QString& method, std::chrono::microseconds duration,
                          bool success, std::optional<int> statusCode) {
  try {
    LoggingConfig::current();
    auto& service = OpenObserveLoggingService::instance();
    if (service.isInitialized()) {
      Json properties = Json::object();
      properties["method"] = method.toStdString();
      properties["endpoint"] = endpoint.toStdString();
      // A call without a status code still gives a dependency record, only without its status
      // field.
      service.trackDependency(method + QLatin1Char(' ') + endpoint, duration, statusCode, endpoint, properties);
    }
    const QString line = method + QLatin1Char(' ') + endpoint + QStringLiteral(" - ") +
                         (success ? QStringLiteral("SUCCESS") : QStringLiteral("FAILED")) + QStringLiteral(" (") +
                         (statusCode ? QString::number(*statusCode) : QStringLiteral("N/A")) + QLatin1Char(')');
    // The trace line comes in addition to the dependency record and passes through the level
    // filter, which the dependency record does not.
    if (success) {
      logInfo(line);
    } else {
      logError(line);
    }
  } catch (...) {
  }
}

void LogUtils::logPerformanceMetric(double valueMs, const std::optional<Json>& properties) {
  try {
    LoggingConfig::current();
    auto& service = OpenObserveLoggingService::instance();
    if (!service.isInitialized()) return;
    Json event = Json::object();
    event["metricName"] = "run_assessment_in_chat_duration";
    event["run_assessment_in_chat_duration"] = valueMs;
    event["unit"] = "milliseconds";
    if (properties && properties->is_object()) {
      // Copied last, so a caller's property named "unit" replaces the default one.
      for (const auto& [key, value] : properties->items()) event[key] = value;
    }
    service.trackEvent(event);
  } catch (...) {
  }
}

void UserNotificationLogger::log(const QString& message, UserNotificationSeverity severity, const QString& source) {
  Json properties = Json::object();
  properties["source"] = source.toStdString();
  properties["visibleToUser"] = "true";
  // Success and info messages leave no record at all; only the two higher kinds are logged, each
  // at its matching level.
  switch (severity) {
    case UserNotificationSeverity::success:
    case UserNotificationSeverity::info:
      return;
    case UserNotificationSeverity::warning:
      logWarning(QStringLiteral("User-visible warning: ") + message, properties);
      return;
    case UserNotificationSeverity::error:
      logError(QStringLiteral("User-visible error: ") + message, properties);
      return;
  }
}

}  // namespace brenk
