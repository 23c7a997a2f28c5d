/*
 * Checks the logging helpers by the records they leave in the buffer. The free functions, LogUtils
 * and UserNotificationLogger take no logger and write to the shared service, so each test puts a
 * ScopedLogBuffer in place before calling them. The last test reaches the same service through a
 * ProviderContainer instead.
 */
#include "brenk_common/logging/logging.h"

#include <gtest/gtest.h>

#include "brenk_common/providers/provider_container.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "brenk_common/providers/logging_providers.h"

using namespace brenk;

namespace {

TEST(Logging, NothingIsWrittenBeforeTheBufferIsInitialised) {
  // Installed but not initialised: the calls below must neither fail nor keep their records for
  // later.
  testsupport::ScopedLogBuffer buffer(false);
  logInfo("early");
  logCritical("early");
  LogUtils::logApiCall("http://h/x", "GET", std::chrono::milliseconds(3), true, 200);
  LogUtils::logPerformanceMetric(12.5);
  EXPECT_TRUE(buffer->bufferedRecords().empty());
}

TEST(Logging, LevelOperationsWriteTheirLevelTexts) {
  testsupport::ScopedLogBuffer buffer;
  Json properties{{"k", "v"}};
  logInfo("i", properties);
  properties["k"] = "changed";  // the record keeps the caller's map as it was
  logWarning("w");
  logError("e");
  logCritical("c");
  const auto records = buffer->bufferedRecords();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].at("k"), "v");
  std::vector<std::string> levels;
  for (const auto& r : records) levels.push_back(r.at("level"));
  EXPECT_EQ(levels, (std::vector<std::string>{"info", "warn", "error", "critical"}));
  // Checks both sides of the threshold: debug is held back and info passes.
  EXPECT_FALSE(shouldLog(LogLevel::debug));
  EXPECT_TRUE(shouldLog(LogLevel::info));
}

TEST(Logging, ApiCallsGiveADependencyAndATraceRecord) {
  testsupport::ScopedLogBuffer buffer;
  // The duration is cut to whole milliseconds: 2500999 microseconds give 2500, where rounding
  // would give 2501.
  LogUtils::logApiCall("http://h/go-api/quotes", "POST", std::chrono::microseconds(2500999), true, 201);
  LogUtils::logApiCall("http://h/go-api/quotes", "GET", std::chrono::milliseconds(7), false);
  const auto records = buffer->bufferedRecords();
  // Each call writes a dependency record and then a trace record, so the first call owns records 0
  // and 1 and the second owns 2 and 3.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].at("kind"), "dependency");
  EXPECT_EQ(records[0].at("message"), "HTTP POST http://h/go-api/quotes");
  EXPECT_EQ(records[0].at("prop_dep.status"), 201);
  EXPECT_EQ(records[0].at("prop_dep.duration_ms"), 2500);
  EXPECT_EQ(records[0].at("method"), "POST");
  EXPECT_EQ(records[1].at("level"), "info");
  EXPECT_EQ(records[1].at("message"), "POST http://h/go-api/quotes - SUCCESS (201)");
  // The second call had no status code. The dependency record leaves the key out, while the trace
  // text says N/A.
  EXPECT_FALSE(records[2].contains("prop_dep.status"));
  EXPECT_EQ(records[3].at("level"), "error");
  EXPECT_EQ(records[3].at("message"), "GET http://h/go-api/quotes - FAILED (N/A)");
}

TEST(Logging, PerformanceMetricIsAnEventRecord) {
  testsupport::ScopedLogBuffer buffer;
  LogUtils::logPerformanceMetric(812.5, Json{{"assessmentId", "a1"}});
  const auto r = buffer->bufferedRecords().at(0);
  EXPECT_EQ(r.at("kind"), "event");
  EXPECT_EQ(r.at("metricName"), "run_assessment_in_chat_duration");
  // The value is stored under a key that is the metric's own name, which "metricName" repeats as
  // text.
  EXPECT_EQ(r.at("run_assessment_in_chat_duration"), 812.5);
  EXPECT_EQ(r.at("unit"), "milliseconds");
  EXPECT_EQ(r.at("assessmentId"), "a1");
}

TEST(Logging, UserNotificationsLogOnlyWarningsAndErrors) {
  testsupport::ScopedLogBuffer buffer;
  UserNotificationLogger::log("Saved", UserNotificationSeverity::success, "kestrova.toast");
  UserNotificationLogger::log("FYI", UserNotificationSeverity::info, "kestrova.toast");
  // Checked before the next calls, so that a record from success or info cannot be mistaken for
  // one of theirs.
  EXPECT_TRUE(buffer->bufferedRecords().empty());
  UserNotificationLogger::log("Careful", UserNotificationSeverity::warning, "vorta.toast");
  UserNotificationLogger::log("Failed", UserNotificationSeverity::error, "kestrova.toast");
  const auto records = buffer->bufferedRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("message"), "User-visible warning: Careful");
  EXPECT_EQ(records[0].at("level"), "warn");
  EXPECT_EQ(records[1].at("message"), "User-visible error: Failed");
  EXPECT_EQ(records[1].at("source"), "kestrova.toast");
  // The flag is the text "true", not a JSON boolean, so a comparison with true would fail.
  EXPECT_EQ(records[1].at("visibleToUser"), "true");
}

TEST(Logging, LoggingMethodsComeFromTheContainer) {
  testsupport::ScopedLogBuffer buffer;
  ProviderContainer container;
  auto methods = container.read(loggingMethodsProvider);
  // Compares addresses: the container must hand out the installed service itself, as records
  // written to another one would not reach this buffer.
  EXPECT_EQ(&methods->service(), &*buffer);
  methods->info("from a view", Json{{"screen", "home"}});
  EXPECT_EQ(buffer->bufferedRecords().at(0).at("screen"), "home");
}

}  // namespace
