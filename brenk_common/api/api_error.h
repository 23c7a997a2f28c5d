#pragma once

#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <variant>

#include "brenk_common/error/errors.h"

namespace brenk {

// What caused an ApiError: nothing, a text (a response body, "HTTP 403"), or the failure that was
// mapped onto it.
using ApiErrorDetails = std::variant<std::monostate, QString, std::exception_ptr>;

// Every failure of a call to the service reaches callers as this type or one of its five kinds.
class ApiError : public Error {
 public:
  explicit ApiError(QString message, std::optional<QString> code = std::nullopt, ApiErrorDetails details = {})
      : Error(std::move(message)), code_(std::move(code)), details_(std::move(details)) {}

  const std::optional<QString>& code() const { return code_; }
  const ApiErrorDetails& details() const { return details_; }
  // The HTTP status of a refused call (the answer body is then the details text); none for
  // failures without an answer.
  std::optional<int> httpStatus() const { return httpStatus_; }
  void setHttpStatus(int status) { httpStatus_ = status; }
  // The details when they are a text.
  std::optional<QString> detailsText() const;
  // The mapped failure when the details hold one.
  std::exception_ptr cause() const;

  virtual QString errorTypeName() const { return QStringLiteral("ApiError"); }
  // "Kind: message" and, with a code, " (code: CODE)".
  QString toString() const override;
  // Throws this error as its own kind; a copy of the same kind.
  [[noreturn]] virtual void raise() const { throw *this; }
  virtual std::shared_ptr<const ApiError> clone() const { return std::make_shared<ApiError>(*this); }

 private:
  std::optional<QString> code_;
  ApiErrorDetails details_;
  std::optional<int> httpStatus_;
};

// The connection failed or broke, or a time-out elapsed ("NETWORK_ERROR", "TIMEOUT").
class NetworkError : public ApiError {
 public:
  using ApiError::ApiError;
  QString errorTypeName() const override { return QStringLiteral("NetworkError"); }
  [[noreturn]] void raise() const override { throw *this; }
  std::shared_ptr<const ApiError> clone() const override { return std::make_shared<NetworkError>(*this); }
};

// A response status of 500 or more ("SERVER_ERROR").
class ServerError : public ApiError {
 public:
  ServerError(QString message, int statusCode, std::optional<QString> code = std::nullopt, ApiErrorDetails details = {})
      : ApiError(std::move(message), std::move(code), std::move(details)), statusCode_(statusCode) {}
  int statusCode() const { return statusCode_; }
  QString errorTypeName() const override { return QStringLiteral("ServerError"); }
  [[noreturn]] void raise() const override { throw *this; }
  std::shared_ptr<const ApiError> clone() const override { return std::make_shared<ServerError>(*this); }

 private:
  int statusCode_;
};

// 401, or a stream refused with 401/403 ("TOKEN_EXPIRED").
class AuthenticationError : public ApiError {
 public:
  using ApiError::ApiError;
  QString errorTypeName() const override { return QStringLiteral("AuthenticationError"); }
  [[noreturn]] void raise() const override { throw *this; }
  std::shared_ptr<const ApiError> clone() const override { return std::make_shared<AuthenticationError>(*this); }
};

// 403 ("FORBIDDEN").
class AuthorizationError : public ApiError {
 public:
  using ApiError::ApiError;
  QString errorTypeName() const override { return QStringLiteral("AuthorizationError"); }
  [[noreturn]] void raise() const override { throw *this; }
  std::shared_ptr<const ApiError> clone() const override { return std::make_shared<AuthorizationError>(*this); }
};

// 400, or text that failed to parse ("VALIDATION_ERROR").
class ValidationError : public ApiError {
 public:
  using ApiError::ApiError;
  QString errorTypeName() const override { return QStringLiteral("ValidationError"); }
  [[noreturn]] void raise() const override { throw *this; }
  std::shared_ptr<const ApiError> clone() const override { return std::make_shared<ValidationError>(*this); }
};

// A socket failure of the HTTP stack. `beforeSend` is true when the request certainly never
// reached the service (connection refused, host not found), so repeating it cannot act twice.
class SocketFailure : public Error {
 public:
  SocketFailure(QString message, bool beforeSend) : Error(std::move(message)), beforeSend_(beforeSend) {}
  bool beforeSend() const { return beforeSend_; }
  QString toString() const override { return QStringLiteral("SocketException: ") + message(); }

 private:
  bool beforeSend_;
};

// A pending operation exceeded its time limit.
class TimeoutFailure : public Error {
 public:
  using Error::Error;
  QString toString() const override { return QStringLiteral("TimeoutException: ") + message(); }
};

class ApiErrorHandler {
 public:
  // Maps any thrown object to an ApiError; an ApiError passes unchanged. Never throws.
  static std::shared_ptr<const ApiError> handleException(std::exception_ptr error) noexcept;
};

}  // namespace brenk
