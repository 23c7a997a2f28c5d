/*
 * Supplies the defaults withRetry falls back on: which failures to repeat, how the wait grows, and
 * a sleep that suspends the coroutine.
 */
#include "brenk_common/api/api_retry.h"

namespace brenk {

bool ApiRetry::defaultShouldRetry(const ApiError& error) {
  if (dynamic_cast<const NetworkError*>(&error)) return true;
  if (dynamic_cast<const ServerError*>(&error)) return true;
  if (dynamic_cast<const AuthenticationError*>(&error)) return error.code() == QStringLiteral("TOKEN_EXPIRED");
  return false;
}

std::chrono::milliseconds ApiRetry::nextDelay(std::chrono::milliseconds current, const RetryConfig& config) {
  // Rounded before the cap: 225 ms times 1.5 is 337.5, so 338, or 300 under a 300 ms maximum.
  const double scaled = std::round(static_cast<double>(current.count()) * config.backoffMultiplier);
  const auto next = std::chrono::milliseconds(static_cast<qint64>(scaled));
  return next > config.maxDelay ? config.maxDelay : next;
}

QCoro::Task<> ApiRetry::realSleep(std::chrono::milliseconds delay) { co_await QCoro::sleepFor(delay); }

}  // namespace brenk
