#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "kestrova/services/providers/holder_failures.h"

namespace kestrova {

// The error a failed holder operation raises, from the prefix "Failed to <action>: " and the cause.
enum class FailureKind {
  reported,  // reportedFailure: reported once with the context, ApiError with the code
  mapped,    // mappedFailure: ApiError with the mapped cause's message and the code
  plain,     // brenk::Error with the cause's text form, no code
};

// How one holder operation handles its failure.
struct FailureHandling {
  FailureKind kind = FailureKind::plain;
  QString context;   // reported: the context the cause is reported with
  QString logText;   // when not empty: logged with the cause's text before the error is raised
  // Runs after the call succeeded (a reload after a change); its failure is the operation's too.
  std::function<QCoro::Task<>()> afterwards;

  [[noreturn]] void raise(std::exception_ptr cause, const QString& action, const QString& code) const {
    if (!logText.isEmpty()) brenk::logError(logText + brenk::errorText(cause));
    const QString prefix = QStringLiteral("Failed to ") + action + QStringLiteral(": ");
    switch (kind) {
      case FailureKind::reported:
        throw reportedFailure(cause, prefix, code, context);
      case FailureKind::mapped:
        throw mappedFailure(cause, prefix, code);
      case FailureKind::plain:
        break;
    }
    throw brenk::Error(prefix + brenk::errorText(cause));
  }
};

inline FailureHandling reportedFailures(QString context, QString logText = QString()) {
  return FailureHandling{FailureKind::reported, std::move(context), std::move(logText), {}};
}

inline FailureHandling mappedFailures(QString logText) {
  return FailureHandling{FailureKind::mapped, QString(), std::move(logText), {}};
}

inline FailureHandling plainFailures(QString logText = QString()) {
  return FailureHandling{FailureKind::plain, QString(), std::move(logText), {}};
}

// Runs `call` (then `handling.afterwards`); any failure of either is raised as "Failed to <action>: "
// + its cause, in the handling's form, with `code`. Name the call in its own statement and await
// the returned task from a local: a closure built inside a co_await expression is destroyed twice.
template <typename T>
QCoro::Task<T> holderOperation(QString action, QString code, std::function<QCoro::Task<T>()> call,
                               FailureHandling handling) {
  std::exception_ptr failure;
  if constexpr (std::is_void_v<T>) {
    try {
      QCoro::Task<> running = call();
      co_await std::move(running);
      if (handling.afterwards) {
        QCoro::Task<> following = handling.afterwards();
        co_await std::move(following);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) handling.raise(failure, action, code);
  } else {
    std::optional<T> result;
    try {
      QCoro::Task<T> running = call();
      result.emplace(co_await std::move(running));
      if (handling.afterwards) {
        QCoro::Task<> following = handling.afterwards();
        co_await std::move(following);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) handling.raise(failure, action, code);
    co_return T(*result);
  }
}

}  // namespace kestrova
