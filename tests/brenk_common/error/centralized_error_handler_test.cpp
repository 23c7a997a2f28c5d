/*
 * Checks what CentralizedErrorHandler shows to the user and what it logs for the same failure. A
 * test installs its own ScopedLogBuffer first, because the handler writes to the shared logging
 * service and not to a logger passed in. It then hands the handler a std::exception_ptr and
 * compares the shown text, the buffered records, or both. Exceptions travel as pointers so that
 * their exact type survives until the handler sorts them into kinds.
 */
#include "brenk_common/error/centralized_error_handler.h"

#include <gtest/gtest.h>

#include "tests/brenk_common/logging/log_test_support.h"

using namespace brenk;

namespace {

// Keeps every shown text in order, so a test can check the wording and also that the text was
// shown just once.
struct RecordingArea : ErrorMessageArea {
  QStringList shown;
  void showErrorMessage(const QString& text) override { shown << text; }
};

// Throws through raise() instead of using std::make_exception_ptr(e), which would copy only the
// ApiError part of the reference and lose kinds such as ValidationError.
std::exception_ptr ptr(const ApiError& e) {
  try {
    e.raise();
  } catch (...) {
    return std::current_exception();
  }
  // Reached only if raise() came back without throwing.
  return nullptr;
}

TEST(CentralizedErrorHandler, ShowsTheFixedTextOfEachKind) {
  testsupport::ScopedLogBuffer buffer;
  struct Case {
    std::exception_ptr error;
    QString shown;
    std::string errorType;
  };
  // The last two rows hold the length limit for a plain ApiError: a message of 100 characters is
  // shown as it is, one of 101 gives way to the general text.
  const std::vector<Case> cases = {
      {std::make_exception_ptr(SocketFailure("refused", true)),
       "Connection error. Please check your internet and try again.", "NetworkError"},
      {ptr(ValidationError("x", "VALIDATION_ERROR")), "Please check your input and try again.", "ValidationError"},
      {ptr(AuthorizationError("x", "FORBIDDEN")), "You do not have permission to perform this action.",
       "AuthorizationError"},
      {ptr(AuthenticationError("x", "TOKEN_EXPIRED")), "Please log in to continue.", "AuthenticationError"},
      {ptr(ServerError("x", 500, "SERVER_ERROR")), "Something went wrong on our end. Please try again later.",
       "ServerError"},
      {ptr(ApiError(QString(100, 'a'))), QString(100, 'a'), "ApiError"},
      {ptr(ApiError(QString(101, 'a'))), "An error occurred. Please try again.", "ApiError"},
  };
  for (const auto& c : cases) {
    RecordingArea area;
    CentralizedErrorHandler::instance().handleError(area, c.error, "Failed to save");
    EXPECT_EQ(area.shown, QStringList{c.shown});
  }
  const auto records = buffer->bufferedRecords();
  // Each call leaves two records, first the exception and then the text shown to the user, so case
  // i has its exception at 2 * i. For case 2, the AuthorizationError, that is record 4.
  ASSERT_EQ(records.size(), 2 * cases.size());
  EXPECT_EQ(records[0].at("kind"), "exception");
  EXPECT_EQ(records[0].at("errorType"), "NetworkError");
  EXPECT_EQ(records[1].at("message"), "Error shown to user: Connection error. Please check your internet and try again.");
  EXPECT_EQ(records[1].at("userVisible"), "true");
  EXPECT_EQ(records[1].at("errorContext"), "Failed to save");
  EXPECT_EQ(records[1].at("canRetry"), "false");
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(records[2 * i].at("errorType"), cases[i].errorType);
}

TEST(CentralizedErrorHandler, RecordsTheContextInOrderWithCallerProperties) {
  testsupport::ScopedLogBuffer buffer;
  ErrorReportOptions options;
  options.additionalProperties = Json{{"lineItemId", "li-1"}, {"context", "overridden"}};
  CentralizedErrorHandler::instance().handleException(std::make_exception_ptr(std::runtime_error("disk full")),
                                                      "Failed to update line item", options);
  const auto r = buffer->bufferedRecords().at(0);
  std::vector<std::string> keys;
  for (const auto& [key, value] : r.items()) keys.push_back(key);
  // Only the last six keys are compared, as the ones before them are not this test's concern. The
  // caller's "context" replaces the value but keeps the key's first place, while the new
  // "lineItemId" goes to the end.
  const std::vector<std::string> tail(keys.end() - 6, keys.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"context", "handlerSource", "errorType", "errorCode", "canRetry",
                                            "lineItemId"}));
  EXPECT_EQ(r.at("context"), "overridden");
  EXPECT_EQ(r.at("handlerSource"), "CentralizedErrorHandler.handleException");
  // A std::runtime_error is none of the API kinds, so it is recorded as a plain ApiError with the
  // code UNKNOWN.
  EXPECT_EQ(r.at("errorType"), "ApiError");
  EXPECT_EQ(r.at("errorCode"), "UNKNOWN");
  EXPECT_EQ(r.at("level"), "error");
  EXPECT_EQ(r.at("message"), "ApiError: disk full");
}

TEST(CentralizedErrorHandler, ApiFailuresCarryTheirEndpointAndCanBeRetried) {
  testsupport::ScopedLogBuffer buffer;
  CentralizedErrorHandler::instance().handleApiError("/go-api/quotes", ptr(ApiError("x", "HTTP_404")));
  // 1500900 microseconds must come out as 1500 ms: the part below a millisecond is cut off, where
  // rounding would give 1501.
  CentralizedErrorHandler::instance().handleApiError("/go-api/quotes", ptr(ServerError("x", 502, "SERVER_ERROR")), 502,
                                                     "bad gateway", std::chrono::microseconds(1500900));
  const auto records = buffer->bufferedRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("context"), "API Error: /go-api/quotes");
  EXPECT_EQ(records[0].at("errorType"), "API");
  EXPECT_EQ(records[0].at("canRetry"), "true");
  EXPECT_EQ(records[0].at("errorCode"), "HTTP_404");
  // The first call gave no status, so the key is left out altogether instead of being written
  // empty.
  EXPECT_FALSE(records[0].contains("statusCode"));
  EXPECT_EQ(records[1].at("statusCode"), "502");
  EXPECT_EQ(records[1].at("responseBody"), "bad gateway");
  EXPECT_EQ(records[1].at("durationMs"), "1500");
}

TEST(CentralizedErrorHandler, WrappedActionsReportOnceAndPassTheFailureOn) {
  testsupport::ScopedLogBuffer buffer;
  // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
  // exception is therefore stored in the Task and comes out where the Task is awaited, not at the
  // call.
  std::function<QCoro::Task<int>()> failing = []() -> QCoro::Task<int> {
    throw ValidationError("bad", "VALIDATION_ERROR");
    co_return 0;
  };
  EXPECT_THROW(testsupport::runSync(CentralizedErrorHandler::instance().executeWithErrorHandlingAsync<int>(
                   failing, "createAssessment")),
               ValidationError);
  ASSERT_EQ(buffer->bufferedRecords().size(), 1u);
  EXPECT_EQ(buffer->bufferedRecords()[0].at("context"), "createAssessment");
  std::function<QCoro::Task<int>()> working = []() -> QCoro::Task<int> { co_return 7; };
  EXPECT_EQ(testsupport::runSync(CentralizedErrorHandler::instance().executeWithErrorHandlingAsync<int>(
                working, "createAssessment")),
            7);
  // Still the one record of the failed action: a success adds nothing.
  EXPECT_EQ(buffer->bufferedRecords().size(), 1u);
}

TEST(CentralizedErrorHandler, BeforeInitialisationOnlyTheMessageIsShown) {
  // With false the service is installed but not initialised, so records are dropped while the user
  // must still get the message.
  testsupport::ScopedLogBuffer buffer(false);
  RecordingArea area;
  CentralizedErrorHandler::instance().handleError(area, ptr(ValidationError("x", "VALIDATION_ERROR")), "Save");
  EXPECT_EQ(area.shown.size(), 1);
  EXPECT_TRUE(buffer->bufferedRecords().empty());
}

}  // namespace
