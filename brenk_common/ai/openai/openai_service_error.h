#pragma once

#include <QString>
#include <optional>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// The one failure of the gateway client.
class OpenAIServiceError : public Error {
 public:
  OpenAIServiceError(QString message, QString code, std::optional<int> statusCode = std::nullopt)
      : Error(std::move(message)), code_(std::move(code)), statusCode_(statusCode) {}

  const QString& code() const { return code_; }
  const std::optional<int>& statusCode() const { return statusCode_; }

  // "OpenAIServiceError: message (Code: CODE, Status: 400)"; "null" without a status.
  QString toString() const override;

  // From an error object of the gateway ({"error": {"message", "code"}} or the object itself).
  // None when the object is not of that shape.
  static std::optional<OpenAIServiceError> fromJson(const Json& body, int statusCode);
  // The fixed text of a status.
  static OpenAIServiceError fromStatusCode(int statusCode);
  // The error of a non-200 reply: from its JSON object body when it has one, else by status.
  static OpenAIServiceError fromReply(int statusCode, const QByteArray& body);

 private:
  QString code_;
  std::optional<int> statusCode_;
};

}  // namespace brenk
