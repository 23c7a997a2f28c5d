/*
 * Checks ApiRetry::withRetry: which failures it repeats, how long it waits between attempts and
 * which ApiError the caller finally gets, plus the text form of an ApiError. The failing runs go
 * through runFailing, which wraps a throwing callable in an operation, runs it to its end and
 * records calls, retry notices and requested waits in a RetryRun. The waits go to a sleeper that
 * returns at once, so even a schedule with 30-second waits is checked without spending the time.
 */
#include "brenk_common/api/api_retry.h"

#include <gtest/gtest.h>

#include "brenk_common/api/api_error.h"
#include "brenk_common/utils/json.h"
#include "tests/support/run_sync.h"

using namespace brenk;

namespace {

// The counts keep adding up when one RetryRun goes through several runFailing calls, so a test
// that checks them needs a fresh one for each run.
struct RetryRun {
  int calls = 0;
  std::vector<int> onRetryAttempts;
  std::vector<qint64> waits;
};

// Gives the error withRetry ended with, or null when the operation succeeded. Only ApiError is
// caught, so a foreign exception that withRetry left unmapped would escape and fail the test.
template <typename Thrower>
std::shared_ptr<const ApiError> runFailing(RetryRun& run, RetryConfig config, Thrower thrower) {
  std::function<QCoro::Task<int>()> op = [&run, thrower]() -> QCoro::Task<int> {
    ++run.calls;
    // Thrown inside the coroutine body, so the exception is kept in the task and surfaces where
    // the task is awaited.
    thrower();
    co_return 1;
  };
  RetryCallback onRetry = [&run](const ApiError&, int n) -> QCoro::Task<> {
    run.onRetryAttempts.push_back(n);
    co_return;
  };
  RetrySleeper sleeper = [&run](std::chrono::milliseconds d) -> QCoro::Task<> {
    run.waits.push_back(d.count());
    co_return;
  };
  try {
    testsupport::runSync(ApiRetry::withRetry<int>(op, config, onRetry, sleeper));
  } catch (const ApiError& e) {
    // The clone keeps the derived kind, which the tests read through errorTypeName(), and outlives
    // the exception that e refers to.
    return e.clone();
  }
  return nullptr;
}

// The kind alone does not decide: AuthenticationError is repeated with TOKEN_EXPIRED but not with
// OTHER. Mapping is checked too: TimeoutFailure comes back as a NetworkError with code TIMEOUT,
// and runtime_error as a plain ApiError without a code.
TEST(ApiRetry, RepeatsOnlyTheRetryableKinds) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    int calls;
    QString typeName;
    std::optional<QString> code;
  };
  const std::vector<Case> cases = {
      {"validation", [] { throw ValidationError("bad", "VALIDATION_ERROR"); }, 1, "ValidationError", "VALIDATION_ERROR"},
      {"forbidden", [] { throw AuthorizationError("no", "FORBIDDEN"); }, 1, "AuthorizationError", "FORBIDDEN"},
      {"plain", [] { throw ApiError("x", "HTTP_404"); }, 1, "ApiError", "HTTP_404"},
      {"auth other code", [] { throw AuthenticationError("x", "OTHER"); }, 1, "AuthenticationError", "OTHER"},
      {"expired", [] { throw AuthenticationError("x", "TOKEN_EXPIRED"); }, 3, "AuthenticationError", "TOKEN_EXPIRED"},
      {"server", [] { throw ServerError("x", 503, "SERVER_ERROR"); }, 3, "ServerError", "SERVER_ERROR"},
      {"timeout", [] { throw TimeoutFailure("slow"); }, 3, "NetworkError", "TIMEOUT"},
      {"socket", [] { throw SocketFailure("refused", true); }, 3, "NetworkError", "NETWORK_ERROR"},
      {"format", [] { throw FormatError("bad json"); }, 1, "ValidationError", "VALIDATION_ERROR"},
      {"foreign", [] { throw std::runtime_error("boom"); }, 1, "ApiError", std::nullopt},
  };
  for (const auto& c : cases) {
    RetryRun run;
    const auto error = runFailing(run, RetryConfig{}, c.thrower);
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(run.calls, c.calls) << c.name;
    EXPECT_EQ(error->errorTypeName(), c.typeName) << c.name;
    EXPECT_EQ(error->code(), c.code) << c.name;
    // Three attempts have two gaps between them, so there are two notices and two waits; the last
    // failure is followed by neither.
    if (c.calls == 3) {
      EXPECT_EQ(run.onRetryAttempts, (std::vector<int>{1, 2})) << c.name;
      EXPECT_EQ(run.waits, (std::vector<qint64>{1000, 2000})) << c.name;
    } else {
      EXPECT_TRUE(run.onRetryAttempts.empty()) << c.name;
      EXPECT_TRUE(run.waits.empty()) << c.name;
    }
  }
}

// The time-out and socket failures use a single attempt because the default configuration would
// repeat them; the other two end at their first failure anyway.
TEST(ApiRetry, MappedMessagesOfForeignFailures) {
  RetryRun run;
  EXPECT_EQ(runFailing(run, RetryConfig::singleAttempt(), [] { throw TimeoutFailure("slow"); })->message(),
            "Request timed out. Please try again.");
  EXPECT_EQ(runFailing(run, RetryConfig::singleAttempt(), [] { throw SocketFailure("refused", true); })->message(),
            "Unable to connect to server. Please check your internet connection.");
  EXPECT_EQ(runFailing(run, RetryConfig{}, [] { (void)brenk::json::parse(QByteArray("{oops")); })->message(),
            "Invalid data format");
  EXPECT_EQ(runFailing(run, RetryConfig{}, [] { throw std::runtime_error("boom"); })->message(), "boom");
}

TEST(ApiRetry, SingleAttemptNeverWaits) {
  RetryRun run;
  const auto error = runFailing(run, RetryConfig::singleAttempt(), [] { throw ServerError("x", 500, "SERVER_ERROR"); });
  EXPECT_EQ(run.calls, 1);
  EXPECT_TRUE(run.waits.empty());
  EXPECT_EQ(error->errorTypeName(), "ServerError");
}

TEST(ApiRetry, WaitsDoubleUpToTheCap) {
  RetryRun run;
  RetryConfig config;
  config.maxAttempts = 8;
  runFailing(run, config, [] { throw SocketFailure("down", false); });
  EXPECT_EQ(run.calls, 8);
  // Eight attempts give seven waits. Doubling would make the sixth 32000 ms, so it is held at
  // 30000, as is the seventh.
  EXPECT_EQ(run.waits, (std::vector<qint64>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
  // Fractional growth rounds half away from zero on whole milliseconds.
  RetryConfig odd;
  odd.backoffMultiplier = 1.5;
  // 3 ms times 1.5 is 4.5, which becomes 5; cutting off the fraction would give 4.
  EXPECT_EQ(ApiRetry::nextDelay(std::chrono::milliseconds(3), odd).count(), 5);
}

TEST(ApiRetry, ZeroAttemptsGiveTheExhaustedError) {
  RetryRun run;
  RetryConfig config;
  config.maxAttempts = 0;
  // This operation would succeed if it ran, so the error can only come from withRetry itself.
  const auto error = runFailing(run, config, [] {});
  ASSERT_TRUE(error);
  EXPECT_EQ(run.calls, 0);
  EXPECT_EQ(error->toString(), "ApiError: Max retry attempts exceeded");
}

TEST(ApiRetry, SuccessAfterAFailureReturnsTheResult) {
  int calls = 0;
  std::function<QCoro::Task<int>()> op = [&calls]() -> QCoro::Task<int> {
    if (++calls == 1) throw ServerError("x", 502, "SERVER_ERROR");
    co_return 42;
  };
  RetrySleeper noWait = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
  // No retry callback is given here, so the repeat has to work without one.
  EXPECT_EQ(testsupport::runSync(ApiRetry::withRetry<int>(op, RetryConfig{}, {}, noWait)), 42);
  EXPECT_EQ(calls, 2);
}

TEST(ApiError, TextFormNamesTheKindAndCode) {
  EXPECT_EQ(ServerError("Server error occurred.", 503, "SERVER_ERROR").toString(),
            "ServerError: Server error occurred. (code: SERVER_ERROR)");
  EXPECT_EQ(ApiError("plain").toString(), "ApiError: plain");
}

}  // namespace
