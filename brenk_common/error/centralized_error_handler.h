#pragma once

#include <QString>
#include <QCoroTask>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

#include "brenk_common/api/api_error.h"
#include "brenk_common/error/error_message_area.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// How one failure is reported.
struct ErrorReportOptions {
  QString stackTrace;
  std::optional<Json> additionalProperties;  // texts
  bool showToUser = false;
  ErrorMessageArea* messageArea = nullptr;  // needed when showToUser
  bool canRetry = false;
};

// The one place where state holders, typed clients and screens report a failure: mapped to an
// ApiError, recorded as an exception record with the caller's context, and shown to the user
// with a fixed text for its kind when asked.
class CentralizedErrorHandler {
 public:
  using ReportOptions = ErrorReportOptions;


  static CentralizedErrorHandler& instance();

  void handleException(std::exception_ptr error, const QString& context, const ReportOptions& options = {}) noexcept;
  void handleException(const ApiError& error, const QString& context, const ReportOptions& options = {}) noexcept;

  // A failed REST call: never shown to the user, "errorType" "API", "canRetry" "true".
  void handleApiError(const QString& endpoint, std::exception_ptr error, std::optional<int> statusCode = std::nullopt,
                      std::optional<QString> responseBody = std::nullopt,
                      std::optional<std::chrono::microseconds> duration = std::nullopt) noexcept;

  // Reports with a message in the given area.
  void handleError(ErrorMessageArea& area, std::exception_ptr error, const QString& context) noexcept;

  // Runs the action and gives its result; a failure is reported and raised again unchanged.
  template <typename T>
  QCoro::Task<T> executeWithErrorHandlingAsync(std::function<QCoro::Task<T>()> action, QString context,
                                               std::optional<Json> additionalProperties = std::nullopt) {
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
      try {
        co_await action();
      } catch (...) {
        failure = std::current_exception();
      }
      if (!failure) co_return;
    } else {
      std::optional<T> result;
      try {
        result.emplace(co_await action());
      } catch (...) {
        failure = std::current_exception();
      }
      if (!failure) co_return std::move(*result);
    }
    ReportOptions options;
    options.additionalProperties = std::move(additionalProperties);
    handleException(failure, context, options);
    std::rethrow_exception(failure);
  }

  // The text the user sees for an error of this kind.
  static QString userMessageFor(const ApiError& error);

 private:
  CentralizedErrorHandler() = default;
  void report(const ApiError& mapped, const QString& context, const ReportOptions& options) noexcept;
  void showErrorToUser(ErrorMessageArea& area, const ApiError& mapped, const QString& context) noexcept;
};

}  // namespace brenk
