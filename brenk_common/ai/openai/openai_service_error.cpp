/*
 * Makes one error value out of a failed gateway reply. `fromReply` tries the JSON body first and
 * falls back to a fixed text chosen by status when the body is blank, does not parse or has the
 * wrong shape. The HTTP status is kept in either case.
 */
#include "brenk_common/ai/openai/openai_service_error.h"

namespace brenk {

QString OpenAIServiceError::toString() const {
  // The multi-argument `arg` fills all places in one pass, so a "%2" inside the message stays as
  // it is.
  return QStringLiteral("OpenAIServiceError: %1 (Code: %2, Status: %3)")
      .arg(message(), code_, statusCode_ ? QString::number(*statusCode_) : QStringLiteral("null"));
}

std::optional<OpenAIServiceError> OpenAIServiceError::fromJson(const Json& body, int statusCode) {
  if (!body.is_object()) return std::nullopt;
  const Json* error = &body;
  // An absent or null "error" means the fields are looked for in the body itself; any other
  // non-object gives none.
  if (auto it = body.find("error"); it != body.end() && !it->is_null()) {
    if (!it->is_object()) return std::nullopt;
    error = &*it;
  }
  // These stand in for absent or null fields, so {} still gives an error and `fromReply` does not
  // go on to the status text.
  QString message = QStringLiteral("Unknown OpenAI error");
  QString code = QStringLiteral("unknown_error");
  if (auto it = error->find("message"); it != error->end() && !it->is_null()) {
    if (!it->is_string()) return std::nullopt;
    message = QString::fromStdString(it->get<std::string>());
  }
  if (auto it = error->find("code"); it != error->end() && !it->is_null()) {
    // A numeric code such as 42 rejects the whole object, message included.
    if (!it->is_string()) return std::nullopt;
    code = QString::fromStdString(it->get<std::string>());
  }
  return OpenAIServiceError(message, code, statusCode);
}

OpenAIServiceError OpenAIServiceError::fromStatusCode(int statusCode) {
  switch (statusCode) {
    case 400:
      return {QStringLiteral("Invalid request. Please check your input."), QStringLiteral("INVALID_REQUEST"), 400};
    case 401:
      return {QStringLiteral("Authentication failed. Please check your API key."),
              QStringLiteral("AUTHENTICATION_FAILED"), 401};
    case 429:
      return {QStringLiteral("Rate limit exceeded. Please try again later."), QStringLiteral("RATE_LIMIT_EXCEEDED"),
              429};
    case 500:
    case 502:
    case 503:
    case 504:
      return {QStringLiteral("OpenAI service is currently unavailable."), QStringLiteral("SERVICE_UNAVAILABLE"),
              statusCode};
    default:
      return {QStringLiteral("Unexpected error occurred (Status: %1)").arg(statusCode), QStringLiteral("UNKNOWN_ERROR"),
              statusCode};
  }
}

OpenAIServiceError OpenAIServiceError::fromReply(int statusCode, const QByteArray& body) {
  if (!body.trimmed().isEmpty()) {
    try {
      if (auto error = fromJson(json::parse(body), statusCode)) return *error;
    } catch (const FormatError&) {
    }
  }
  return fromStatusCode(statusCode);
}

}  // namespace brenk
