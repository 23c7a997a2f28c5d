#pragma once

#include <chrono>
#include <functional>

namespace brenk {

class ApiError;

// Attempts, first wait, growth and cap of the retry loop.
struct RetryConfig {
  int maxAttempts = 3;
  std::chrono::milliseconds initialDelay{1000};
  double backoffMultiplier = 2.0;
  std::chrono::milliseconds maxDelay{30000};
  // Absent: the default test (network, server and expired-token failures are repeated).
  std::function<bool(const ApiError&)> shouldRetry;

  static RetryConfig defaults() { return RetryConfig{}; }
  static RetryConfig singleAttempt() {
    RetryConfig config;
    config.maxAttempts = 1;
    return config;
  }
};

}  // namespace brenk
