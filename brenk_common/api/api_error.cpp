/*
 * Sorts a stored exception by rethrowing it and matching its type, then wraps it in the ApiError
 * kind that fits. The original travels in the details variant, where cause() finds it;
 * detailsText() reads the same variant when it holds a text.
 */
#include "brenk_common/api/api_error.h"

#include <nlohmann/json.hpp>

namespace brenk {

std::optional<QString> ApiError::detailsText() const {
  if (const auto* text = std::get_if<QString>(&details_)) return *text;
  return std::nullopt;
}

std::exception_ptr ApiError::cause() const {
  if (const auto* cause = std::get_if<std::exception_ptr>(&details_)) return *cause;
  return nullptr;
}

QString ApiError::toString() const {
  // errorTypeName() is virtual, so a timeout prints as "NetworkError: Request timed out. Please
  // try again. (code: TIMEOUT)".
  QString text = errorTypeName() + QStringLiteral(": ") + message();
  if (code_) text += QStringLiteral(" (code: ") + *code_ + QLatin1Char(')');
  return text;
}

std::shared_ptr<const ApiError> ApiErrorHandler::handleException(std::exception_ptr error) noexcept {
  try {
    try {
      // Rethrowing a null pointer is undefined, so it is answered before the rethrow.
      if (!error) return std::make_shared<ApiError>(QStringLiteral("Unknown error"), std::nullopt, error);
      std::rethrow_exception(error);
    } catch (const ApiError& e) {
      // The clone keeps the derived kind, code and HTTP status; copying through the base reference
      // would slice them to a plain ApiError.
      return e.clone();
    } catch (const SocketFailure&) {
      return std::make_shared<NetworkError>(
          QStringLiteral("Unable to connect to server. Please check your internet connection."),
          QStringLiteral("NETWORK_ERROR"), error);
    } catch (const TimeoutFailure&) {
      return std::make_shared<NetworkError>(QStringLiteral("Request timed out. Please try again."),
                                            QStringLiteral("TIMEOUT"), error);
    } catch (const FormatError&) {
      return std::make_shared<ValidationError>(QStringLiteral("Invalid data format"),
                                               QStringLiteral("VALIDATION_ERROR"), error);
    } catch (const nlohmann::json::parse_error&) {
      // Only parse errors count as bad data; other JSON exceptions fall to the catch-all below.
      return std::make_shared<ValidationError>(QStringLiteral("Invalid data format"),
                                               QStringLiteral("VALIDATION_ERROR"), error);
    } catch (...) {
      // A plain ApiError without a code, which defaultShouldRetry does not repeat.
      return std::make_shared<ApiError>(errorText(error), std::nullopt, error);
    }
  } catch (...) {
    // Building the error itself failed (out of memory); give the fixed text.
    static const auto fallback = std::make_shared<ApiError>(QStringLiteral("Unknown error"));
    return fallback;
  }
}

}  // namespace brenk
