#pragma once

#include <QCoroTask>
#include <QCoroTimer>
#include <chrono>
#include <cmath>
#include <functional>

#include "brenk_common/api/api_error.h"
#include "brenk_common/api/retry_config.h"

namespace brenk {

// Waits between attempts; tests replace it to record the waits without sleeping.
using RetrySleeper = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
// Called before each wait with the mapped error and the number of attempts made so far.
using RetryCallback = std::function<QCoro::Task<>(const ApiError&, int)>;

class ApiRetry {
 public:
  // Network failures (both codes), server errors and an expired token are repeated.
  static bool defaultShouldRetry(const ApiError& error);
  // The wait after `current`: truncated to whole milliseconds, multiplied, rounded half away
  // from zero, capped.
  static std::chrono::milliseconds nextDelay(std::chrono::milliseconds current, const RetryConfig& config);
  static QCoro::Task<> realSleep(std::chrono::milliseconds delay);

  // Runs `operation` until it succeeds or the failure is not to be repeated; every failure
  // reaches the caller as an ApiError of its kind.
  template <typename T>
  static QCoro::Task<T> withRetry(std::function<QCoro::Task<T>()> operation, RetryConfig config = {},
                                  RetryCallback onRetry = {}, RetrySleeper sleeper = {}) {
    int attempts = 0;
    auto delay = config.initialDelay;
    while (attempts < config.maxAttempts) {
      std::shared_ptr<const ApiError> failure;
      if constexpr (std::is_void_v<T>) {
        try {
          co_await operation();
        } catch (...) {
          failure = ApiErrorHandler::handleException(std::current_exception());
        }
        if (!failure) co_return;
      } else {
        std::optional<T> result;
        try {
          result.emplace(co_await operation());
        } catch (...) {
          failure = ApiErrorHandler::handleException(std::current_exception());
        }
        if (!failure) co_return std::move(*result);
      }
      const bool retry = config.shouldRetry ? config.shouldRetry(*failure) : defaultShouldRetry(*failure);
      if (!retry || attempts + 1 >= config.maxAttempts) failure->raise();
      ++attempts;
      if (onRetry) co_await onRetry(*failure, attempts);
      if (sleeper) {
        co_await sleeper(delay);
      } else {
        co_await realSleep(delay);
      }
      delay = nextDelay(delay, config);
    }
    throw ApiError(QStringLiteral("Max retry attempts exceeded"));
  }
};

}  // namespace brenk
