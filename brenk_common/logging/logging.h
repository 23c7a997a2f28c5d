#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "brenk_common/logging/open_observe_logging_service.h"
#include "brenk_common/utils/json.h"

namespace brenk {

enum class LogLevel { debug, info, warning, error, critical };

// The process-wide logging configuration: records below `info` are not written.
class LoggingConfig {
 public:
  static const LoggingConfig& current();
  LogLevel minimumLevel() const { return LogLevel::info; }

 private:
  LoggingConfig() = default;
};

bool shouldLog(LogLevel level);
LogLevel logLevelOf(Severity severity);

// Fire-and-forget entry points on a text: a trace record at the level named, once the log buffer
// is initialised; nothing at all before. They never fail and never wait.
void logInfo(const QString& message, const std::optional<Json>& properties = std::nullopt);
void logWarning(const QString& message, const std::optional<Json>& properties = std::nullopt);
void logError(const QString& message, const std::optional<Json>& properties = std::nullopt);
void logCritical(const QString& message, const std::optional<Json>& properties = std::nullopt);

// The small logging object handed out through the state-holder container.
class LoggingMethods {
 public:
  explicit LoggingMethods(OpenObserveLoggingService& service) : service_(&service) {}
  // A trace record at "info", without the level filter.
  void info(const QString& message, const std::optional<Json>& properties = std::nullopt) const;
  OpenObserveLoggingService& service() const { return *service_; }

 private:
  OpenObserveLoggingService* service_;
};

class LogUtils {
 public:
  // A dependency record for the call (once the buffer is initialised) and a trace line
  // "METHOD endpoint - SUCCESS (201)" / "- FAILED (N/A)".
  static void logApiCall(const QString& endpoint, const QString& method, std::chrono::microseconds duration,
                         bool success, std::optional<int> statusCode = std::nullopt);
  // The "run_assessment_in_chat_duration" metric as an event record.
  static void logPerformanceMetric(double valueMs, const std::optional<Json>& properties = std::nullopt);
};

enum class UserNotificationSeverity { success, info, warning, error };

// Logs the warnings and errors that a toast showed the user.
class UserNotificationLogger {
 public:
  static void log(const QString& message, UserNotificationSeverity severity, const QString& source);
};

}  // namespace brenk
