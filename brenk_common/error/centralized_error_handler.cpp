/*
 * Turns failures into log records and, on request, into a short message in an ErrorMessageArea. An
 * exception pointer is first mapped to an ApiError, then report() gathers the properties, sends
 * them to the logging service and may call showErrorToUser(). handleApiError() and handleError()
 * only prepare options for that same path. Exceptions raised while reporting or showing are
 * swallowed, so handling one error does not raise another.
 */
#include "brenk_common/error/centralized_error_handler.h"

#include <typeinfo>

#include "brenk_common/logging/logging.h"
#include "brenk_common/logging/open_observe_logging_service.h"

namespace brenk {

// The handler is built on the first call, and the language makes that initialization safe across
// threads.
CentralizedErrorHandler& CentralizedErrorHandler::instance() {
  static CentralizedErrorHandler handler;
  return handler;
}

// Compares the exact dynamic type: a class derived from ServerError does not match ServerError
// here and goes on to the length test.
QString CentralizedErrorHandler::userMessageFor(const ApiError& error) {
  const std::type_info& kind = typeid(error);
  if (kind == typeid(ValidationError)) return QStringLiteral("Please check your input and try again.");
  if (kind == typeid(AuthorizationError)) return QStringLiteral("You do not have permission to perform this action.");
  if (kind == typeid(AuthenticationError)) return QStringLiteral("Please log in to continue.");
  if (kind == typeid(ServerError)) return QStringLiteral("Something went wrong on our end. Please try again later.");
  if (kind == typeid(NetworkError)) return QStringLiteral("Connection error. Please check your internet and try again.");
  // A message of length 100 is shown as it is; one of 101 is replaced by the general text.
  if (error.message().size() <= 100) return error.message();
  return QStringLiteral("An error occurred. Please try again.");
}

void CentralizedErrorHandler::handleException(std::exception_ptr error, const QString& context,
                                              const ReportOptions& options) noexcept {
  // The mapping runs outside the try in report(), so it must neither throw nor return null: an
  // exception leaving a noexcept method ends the program.
  const auto mapped = ApiErrorHandler::handleException(error);
  report(*mapped, context, options);
}

void CentralizedErrorHandler::handleException(const ApiError& error, const QString& context,
                                              const ReportOptions& options) noexcept {
  report(error, context, options);
}

void CentralizedErrorHandler::report(const ApiError& mapped, const QString& context,
                                     const ReportOptions& options) noexcept {
  try {
    Json properties = Json::object();
    properties["context"] = context.toStdString();
    properties["handlerSource"] = "CentralizedErrorHandler.handleException";
    properties["errorType"] = mapped.errorTypeName().toStdString();
    properties["errorCode"] = mapped.code().value_or(QStringLiteral("UNKNOWN")).toStdString();
    properties["canRetry"] = options.canRetry ? "true" : "false";
    if (options.additionalProperties && options.additionalProperties->is_object()) {
      // Applied last, so the caller's keys win over those set above. For handleApiError(),
      // "errorType" ends up as "API" instead of the mapped type name. Anything but a JSON object
      // is ignored.
      for (const auto& [key, value] : options.additionalProperties->items()) properties[key] = value;
    }
    auto& service = OpenObserveLoggingService::instance();
    if (service.isInitialized()) service.trackException(mapped, options.stackTrace, properties, false);
    // Does not depend on the logging service: the user sees the message even when the service is
    // not initialized. Both the flag and an area are needed.
    if (options.showToUser && options.messageArea) showErrorToUser(*options.messageArea, mapped, context);
  } catch (...) {
  }
}

void CentralizedErrorHandler::showErrorToUser(ErrorMessageArea& area, const ApiError& mapped,
                                              const QString& context) noexcept {
  try {
    const QString text = userMessageFor(mapped);
    // Shown before the log record is built, so a failure in logging cannot keep the message from
    // the user.
    area.showErrorMessage(text);
    Json properties = Json::object();
    properties["userVisible"] = "true";
    properties["errorContext"] = context.toStdString();
    properties["errorType"] = mapped.errorTypeName().toStdString();
    properties["canRetry"] = "false";
    logInfo(QStringLiteral("Error shown to user: ") + text, properties);
  } catch (...) {
  }
}

void CentralizedErrorHandler::handleApiError(const QString& endpoint, std::exception_ptr error,
                                             std::optional<int> statusCode, std::optional<QString> responseBody,
                                             std::optional<std::chrono::microseconds> duration) noexcept {
  try {
    Json properties = Json::object();
    properties["endpoint"] = endpoint.toStdString();
    properties["errorType"] = "API";
    // Numbers go in as text, 404 as "404", and a value that was not given leaves its key out.
    if (statusCode) properties["statusCode"] = std::to_string(*statusCode);
    if (responseBody) properties["responseBody"] = responseBody->toStdString();
    // The cast drops the fraction: 1,999 microseconds are logged as "1", and 999 as "0".
    if (duration) properties["durationMs"] = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(*duration).count());
    ReportOptions options;
    options.additionalProperties = properties;
    options.canRetry = true;
    handleException(error, QStringLiteral("API Error: ") + endpoint, options);
  } catch (...) {
  }
}

void CentralizedErrorHandler::handleError(ErrorMessageArea& area, std::exception_ptr error,
                                          const QString& context) noexcept {
  ReportOptions options;
  options.showToUser = true;
  // The area is borrowed for this call only; report() uses the pointer before it returns.
  options.messageArea = &area;
  handleException(error, context, options);
}

}  // namespace brenk
