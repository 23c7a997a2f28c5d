#include "brenk_common/logging/open_observe_logging_service.h"

#include <gtest/gtest.h>

#include <memory>

#include <QCoroTimer>
#include <QRegularExpression>

#include "brenk_common/api/api_error.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/fake_clock.h"

using namespace brenk;
using testsupport::runSync;

namespace {

std::vector<std::string> keysOf(const Json& record) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  return keys;
}

std::vector<std::string> messagesOf(const std::vector<Json>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.at("message").get<std::string>());
  return out;
}

void addTraces(OpenObserveLoggingService& service, int from, int to) {
  for (int i = from; i < to; ++i) service.trackTrace(QString::number(i));
}

TEST(OpenObserveLoggingService, RecordsBeforeInitializeAreDropped) {
  testsupport::ScopedLogBuffer buffer(false);
  buffer->trackTrace("early");
  buffer->trackException(std::make_exception_ptr(Error("x")));
  buffer->trackEvent(Json{{"a", 1}});
  EXPECT_TRUE(buffer->bufferedRecords().empty());
  runSync(buffer->initialize("1.0"));
  const QString session = buffer->sessionId();
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(session).hasMatch());
  runSync(buffer->initialize("2.0"));
  EXPECT_EQ(buffer->appVersion(), "1.0");
  EXPECT_EQ(buffer->sessionId(), session);
}

TEST(OpenObserveLoggingService, RecordsHaveTheCommonKeysFirstAndReservedNamesPrefixed) {
  auto clock = std::make_shared<testsupport::FakeClock>(DateTime::fromParts(2026, 3, 4, 5, 6, 7, 89, 0, true));
  Clock::setGlobal(clock);
  testsupport::ScopedLogBuffer buffer;
  buffer->trackTrace("plain", std::nullopt, Severity::warning);
  buffer->trackTrace("props", Json{{"zeta", 1}, {"level", "mine"}, {"alpha", "a"}, {"user_id", "u1"}});
  buffer->trackException(std::make_exception_ptr(ValidationError("bad", "VALIDATION_ERROR")), "at line 3");
  buffer->trackException(std::make_exception_ptr(std::runtime_error("boom")), {},
                         Json{{"exception.type", "Custom"}, {"extra", true}}, true);
  buffer->trackDependency("GET /x", std::chrono::milliseconds(1234), 201, "http://h/x", Json{{"method", "GET"}});
  buffer->trackDependency("GET /y", std::chrono::milliseconds(5), std::nullopt, "http://h/y");
  buffer->trackEvent(Json{{"metricName", "m"}});
  Clock::setGlobal(nullptr);
  const auto records = buffer->bufferedRecords();
  ASSERT_EQ(records.size(), 7u);

  const std::vector<std::string> common = {"_timestamp", "level", "message", "kind", "app_version", "platform",
                                           "session_id"};
  EXPECT_EQ(keysOf(records[0]), common);
  EXPECT_EQ(records[0].at("_timestamp"), "2026-03-04T05:06:07.089Z");
  EXPECT_EQ(records[0].at("level"), "warn");
  EXPECT_EQ(records[0].at("kind"), "trace");
  EXPECT_EQ(records[0].at("app_version"), "1.2.3");
  EXPECT_EQ(records[0].at("platform"), OpenObserveLoggingService::platformName().toStdString());
  EXPECT_EQ(records[0].at("session_id"), buffer->sessionId().toStdString());

  auto withProps = common;
  withProps.insert(withProps.end(), {"zeta", "prop_level", "alpha", "prop_user_id"});
  EXPECT_EQ(keysOf(records[1]), withProps);
  EXPECT_EQ(records[1].at("level"), "info");
  EXPECT_EQ(records[1].at("prop_level"), "mine");

  auto exceptionKeys = common;
  exceptionKeys.insert(exceptionKeys.end(), {"prop_exception.type", "prop_exception.message", "prop_exception.stack"});
  EXPECT_EQ(keysOf(records[2]), exceptionKeys);
  EXPECT_EQ(records[2].at("level"), "error");
  EXPECT_EQ(records[2].at("kind"), "exception");
  EXPECT_EQ(records[2].at("message"), "ValidationError: bad (code: VALIDATION_ERROR)");
  EXPECT_EQ(records[2].at("prop_exception.type"), "ValidationError");
  EXPECT_EQ(records[2].at("prop_exception.message"), "ValidationError: bad (code: VALIDATION_ERROR)");
  EXPECT_EQ(records[2].at("prop_exception.stack"), "at line 3");

  auto replaced = exceptionKeys;
  replaced.push_back("extra");
  EXPECT_EQ(keysOf(records[3]), replaced);
  EXPECT_EQ(records[3].at("level"), "critical");
  EXPECT_EQ(records[3].at("prop_exception.type"), "Custom");
  EXPECT_EQ(records[3].at("prop_exception.stack"), "");

  auto dependency = common;
  dependency.insert(dependency.end(), {"prop_dep.name", "prop_dep.type", "prop_dep.duration_ms", "prop_dep.status",
                                       "prop_dep.target", "method"});
  EXPECT_EQ(keysOf(records[4]), dependency);
  EXPECT_EQ(records[4].at("message"), "HTTP GET /x");
  EXPECT_EQ(records[4].at("prop_dep.duration_ms"), 1234);
  EXPECT_EQ(records[4].at("prop_dep.status"), 201);
  EXPECT_FALSE(records[5].contains("prop_dep.status"));

  EXPECT_EQ(records[6].at("kind"), "event");
  EXPECT_EQ(records[6].at("message"), "PerformanceMetric");
  EXPECT_EQ(records[6].at("level"), "info");
}

TEST(OpenObserveLoggingService, AFullBufferLosesItsOldestRecords) {
  testsupport::ScopedLogBuffer buffer;
  addTraces(*buffer, 0, 1001);
  const auto records = buffer->bufferedRecords();
  ASSERT_EQ(records.size(), 1000u);
  EXPECT_EQ(records.front().at("message"), "1");
  EXPECT_EQ(records.back().at("message"), "1000");
}

TEST(OpenObserveLoggingService, CollectedRecordsGoOutInBatchesOneAtATime) {
  testsupport::ScopedLogBuffer buffer;
  addTraces(*buffer, 0, 250);  // the 100th record asks for a flush; without a sender all stay
  EXPECT_EQ(buffer->bufferedRecords().size(), 250u);
  testsupport::FakeSender fake;
  buffer->attachRelaySender(fake.sender());
  ASSERT_TRUE(testsupport::waitUntil([&] { return !buffer->isFlushing(); }));
  ASSERT_EQ(fake.batches.size(), 3u);
  EXPECT_EQ(fake.batches[0].size(), 100u);
  EXPECT_EQ(fake.batches[1].size(), 100u);
  EXPECT_EQ(fake.batches[2].size(), 50u);
  EXPECT_EQ(fake.batches[0].front().at("message"), "0");
  EXPECT_EQ(fake.batches[2].back().at("message"), "249");
  EXPECT_EQ(fake.maxConcurrent, 1);
  EXPECT_TRUE(buffer->bufferedRecords().empty());
}

TEST(OpenObserveLoggingService, ARejectedBatchReturnsToTheHeadOfTheBuffer) {
  testsupport::ScopedLogBuffer buffer;
  addTraces(*buffer, 0, 250);
  testsupport::FakeSender fake;
  fake.answers = {true, false, false, false};
  buffer->attachRelaySender(fake.sender());
  // Records that arrive during the drain collect behind the snapshot.
  buffer->trackTrace("late");
  ASSERT_TRUE(testsupport::waitUntil([&] { return !buffer->isFlushing(); }));
  ASSERT_EQ(fake.batches.size(), 4u);
  EXPECT_EQ(messagesOf(fake.batches[1]), messagesOf(fake.batches[3]));
  EXPECT_EQ(buffer.waits(), (std::vector<qint64>{200, 1000}));
  const auto messages = messagesOf(buffer->bufferedRecords());
  ASSERT_EQ(messages.size(), 151u);
  EXPECT_EQ(messages.front(), "100");
  EXPECT_EQ(messages[149], "249");
  EXPECT_EQ(messages.back(), "late");
}

TEST(OpenObserveLoggingService, OverfullReinsertionKeepsTheOldestRecords) {
  testsupport::ScopedLogBuffer buffer;
  addTraces(*buffer, 0, 900);
  // The sender rejects everything; while it is busy 300 new records arrive.
  // The sender's state is shared with it: a send may still be asleep when the test ends.
  const auto released = std::make_shared<bool>(false);
  buffer->attachRelaySender([released](std::vector<Json>) -> QCoro::Task<bool> {
    const std::shared_ptr<bool> open = released;
    while (!*open) co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    co_return false;
  });
  ASSERT_TRUE(buffer->isFlushing());
  buffer->detachRelaySender();
  addTraces(*buffer, 900, 1200);
  *released = true;
  ASSERT_TRUE(testsupport::waitUntil([&] { return !buffer->isFlushing(); }));
  const auto messages = messagesOf(buffer->bufferedRecords());
  ASSERT_EQ(messages.size(), 1000u);
  EXPECT_EQ(messages.front(), "0");
  EXPECT_EQ(messages[899], "899");
  EXPECT_EQ(messages.back(), "999");
}

TEST(OpenObserveLoggingService, FlushWithoutSenderCompletesAtOnceAndFatalRecordsFlush) {
  testsupport::ScopedLogBuffer buffer;
  buffer->trackTrace("one");
  runSync(buffer->flush(), std::chrono::milliseconds(100));
  EXPECT_EQ(buffer->bufferedRecords().size(), 1u);

  testsupport::FakeSender fake;
  buffer->attachRelaySender(fake.sender());
  ASSERT_TRUE(testsupport::waitUntil([&] { return !buffer->isFlushing(); }));
  fake.batches.clear();
  buffer->trackException(std::make_exception_ptr(Error("minor")));
  testsupport::processEventsFor(std::chrono::milliseconds(30));
  EXPECT_TRUE(fake.batches.empty());  // waits for the next trigger
  buffer->trackException(std::make_exception_ptr(Error("fatal")), {}, std::nullopt, true);
  EXPECT_TRUE(buffer->isFlushing());
  ASSERT_TRUE(testsupport::waitUntil([&] { return !buffer->isFlushing(); }));
  ASSERT_EQ(fake.batches.size(), 1u);
  EXPECT_EQ(fake.batches[0].size(), 2u);
}

TEST(OpenObserveLoggingService, DiscardedRecordsNeverReachALaterSender) {
  testsupport::ScopedLogBuffer buffer;
  addTraces(*buffer, 0, 150);
  // The sender's state is shared with it: a send may still be asleep when the test ends.
  const auto released = std::make_shared<bool>(false);
  const auto firstSender = std::make_shared<std::vector<size_t>>();
  buffer->attachRelaySender([released, firstSender](std::vector<Json> batch) -> QCoro::Task<bool> {
    const std::shared_ptr<bool> open = released;
    firstSender->push_back(batch.size());
    while (!*open) co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    co_return false;
  });
  // Another user signs in while the first batch is on its way.
  testsupport::FakeSender second;
  buffer->detachRelaySender();
  buffer->discardBuffered();
  buffer->trackTrace("theirs");
  *released = true;
  ASSERT_TRUE(testsupport::waitUntil([&] { return !buffer->isFlushing(); }));
  buffer->attachRelaySender(second.sender());
  runSync(buffer->flush());
  ASSERT_EQ(second.batches.size(), 1u);
  EXPECT_EQ(messagesOf(second.batches[0]), (std::vector<std::string>{"theirs"}));
  EXPECT_EQ(*firstSender, (std::vector<size_t>{100}));
}

}  // namespace

namespace {

// The buffer's periodic flush runs by the clock: nothing before 5 s have passed, everything
// collected once they have, and again 5 s after that.
TEST(OpenObserveLoggingService, CollectedRecordsGoOutEveryFiveSecondsByTheClock) {
  auto clock = std::make_shared<testsupport::FakeClock>();
  brenk::Clock::setGlobal(clock);
  {
    testsupport::ScopedLogBuffer buffer;
    testsupport::FakeSender fake;
    buffer->attachRelaySender(fake.sender());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !buffer->isFlushing(); }));
    const size_t before = fake.batches.size();
    addTraces(*buffer, 0, 3);
    EXPECT_EQ(buffer->flushTicker().interval(), std::chrono::milliseconds(5000));
    clock->advanceMilliseconds(4999);
    EXPECT_FALSE(buffer->flushTicker().runIfDue());
    EXPECT_EQ(fake.batches.size(), before);
    clock->advanceMilliseconds(1);
    EXPECT_TRUE(buffer->flushTicker().runIfDue());
    ASSERT_TRUE(testsupport::waitUntil([&] { return fake.batches.size() == before + 1 && !buffer->isFlushing(); }));
    EXPECT_EQ(messagesOf(fake.batches.back()), (std::vector<std::string>{"0", "1", "2"}));
    addTraces(*buffer, 3, 4);
    clock->advanceMilliseconds(4999);
    EXPECT_FALSE(buffer->flushTicker().runIfDue());
    clock->advanceMilliseconds(1);
    EXPECT_TRUE(buffer->flushTicker().runIfDue());
    ASSERT_TRUE(testsupport::waitUntil([&] { return fake.batches.size() == before + 2; }));
  }
  brenk::Clock::setGlobal(nullptr);
}

}  // namespace
