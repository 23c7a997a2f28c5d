#pragma once

#include <QString>
#include <exception>
#include <memory>

#include "brenk_common/api/api_error.h"
#include "brenk_common/error/centralized_error_handler.h"

namespace kestrova {

// A failed operation of the assessment and property holders: reported once with `context`,
// then the ApiError prefix + the cause's text form, with `code` and the cause as details.
inline brenk::ApiError reportedFailure(std::exception_ptr cause, const QString& prefix, const QString& code,
                                       const QString& context) {
  brenk::CentralizedErrorHandler::instance().handleException(cause, context);
  return brenk::ApiError(prefix + brenk::errorText(cause), code, cause);
}

// The same wrapping without the report: prefix + the cause's text form.
inline brenk::ApiError wrappedFailure(std::exception_ptr cause, const QString& prefix, const QString& code) {
  return brenk::ApiError(prefix + brenk::errorText(cause), code, cause);
}

// The company holder's form: the cause mapped to an ApiError first, the prefix followed by its
// message (not its text form), the mapped error as details.
inline brenk::ApiError mappedFailure(std::exception_ptr cause, const QString& prefix, const QString& code) {
  const std::shared_ptr<const brenk::ApiError> mapped = brenk::ApiErrorHandler::handleException(cause);
  std::exception_ptr details = cause;
  try {
    mapped->raise();
  } catch (...) {
    details = std::current_exception();
  }
  return brenk::ApiError(prefix + mapped->message(), code, details);
}

inline std::exception_ptr asPointer(const brenk::ApiError& error) {
  try {
    error.raise();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace kestrova
