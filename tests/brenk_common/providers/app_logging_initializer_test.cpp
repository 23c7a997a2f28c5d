/*
 * Feeds failures into the logging initializer and the provider observer, then checks the log
 * records that come out. The fixture prepares logging and attaches a fake sender before each test,
 * so a flush ends up in that sender's batches. Failures at critical level are read from the
 * batches, because they start a flush by themselves. Failures at error level are read straight
 * from the buffer, where they stay. Between the two, the tests pin the wording of each route and
 * the input that must leave no record.
 */
#include "brenk_common/providers/app_logging_initializer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QCoroTimer>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/spawn.h"
#include "tests/brenk_common/logging/log_test_support.h"

using namespace brenk;

namespace {

// Throws for the User event type alone; other events get the normal QObject handling, so the
// object behaves until a test sends it that one event.
class ThrowsOnEvent : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("handler broke");
    return QObject::event(e);
  }
};

// Gives every test a buffer of its own with a fake sender attached, and offers the two helpers
// that wait for a flush and check the pair of records a critical failure leaves.
class CrashCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no version set the records carry "unknown", the value expectCriticalPair compares
    // against.
    AppLoggingInitializer::setAppVersion(std::nullopt);
    testsupport::runSync(AppLoggingInitializer::initialize());
    buffer_->attachRelaySender(sender_.sender());
    // A flush still running here could mix with the one a test causes, so the test body starts
    // only once the buffer is idle.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !buffer_->isFlushing(); }));
  }
  // The handler is set through a free function and is not tied to the fixture, so it is cleared
  // here to keep one test's hook out of the next.
  void TearDown() override { setEscapedExceptionHandler(nullptr); }

  // The records of the flush that the failure started.
  std::vector<Json> flushedRecords() {
    // Both conditions are needed: a batch may have arrived while the flush is still sending.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; after a
    // timeout the caller's size check fails too.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !sender_.batches.empty() && !buffer_->isFlushing(); }));
    std::vector<Json> out;
    // Batches are joined in sending order, so the checks do not depend on how a flush splits its
    // records.
    for (const auto& batch : sender_.batches) out.insert(out.end(), batch.begin(), batch.end());
    return out;
  }

  // One critical failure makes two records in a fixed order: a trace whose message has the route's
  // prefix and which carries the stack, then an exception with the bare text and the platform,
  // build mode, time and version.
  void expectCriticalPair(const std::vector<Json>& records, const std::string& prefix, const std::string& text) {
    // The size is asserted first, since the lines below index both records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].at("kind"), "trace");
    EXPECT_EQ(records[0].at("level"), "critical");
    EXPECT_EQ(records[0].at("message"), prefix + text);
    EXPECT_TRUE(records[0].contains("stackTrace"));
    EXPECT_EQ(records[1].at("kind"), "exception");
    EXPECT_EQ(records[1].at("level"), "critical");
    EXPECT_EQ(records[1].at("message"), text);
    EXPECT_EQ(records[1].at("prop_platform"), AppLoggingInitializer::platformInfo().toStdString());
    EXPECT_EQ(records[1].at("buildMode"), AppLoggingInitializer::buildMode().toStdString());
    EXPECT_TRUE(records[1].contains("timestamp"));
    EXPECT_EQ(records[1].at("app_version"), "unknown");
  }

  testsupport::ScopedLogBuffer buffer_{false};
  testsupport::FakeSender sender_;
};

TEST_F(CrashCaptureTest, AnExceptionEscapingAnEventHandlerIsCriticalAndFlushed) {
  ThrowsOnEvent target;
  QEvent event(QEvent::User);
  // sendEvent delivers at once on this stack, so the exception passes through the guard during
  // this call. The guard turns it into a false result instead of letting it reach the test.
  const bool handled = AppLoggingInitializer::guardEventDelivery(
      [&] { return QCoreApplication::sendEvent(&target, &event); });
  EXPECT_FALSE(handled);
  expectCriticalPair(flushedRecords(), "Uncaught platform error: ", "handler broke");
}

TEST_F(CrashCaptureTest, AnExceptionEscapingASpawnedCoroutineIsCriticalAndFlushed) {
  AppLoggingInitializer::installHooks();
  AppLoggingInitializer::enableCrashReporting({});
  // The lambda must capture nothing: its closure is a temporary that is gone after this statement,
  // while the coroutine is still suspended and resumes later.
  spawn([]() -> QCoro::Task<> {
    // Suspending first makes the throw happen from the event loop, after spawn has returned, so no
    // caller's try block could catch it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw StateError(QStringLiteral("lost the session"));
  }());
  // "Bad state: " belongs to the text of StateError, so it also appears in the second record,
  // which has no route prefix.
  expectCriticalPair(flushedRecords(), "Uncaught zone error: ", "Bad state: lost the session");
}

TEST_F(CrashCaptureTest, TheStartUpBodyRunsUnderTheGuard) {
  bool ran = false;
  AppLoggingInitializer::enableCrashReporting([&ran]() -> QCoro::Task<> {
    ran = true;
    throw std::runtime_error("start-up failed");
    // Not reached, but it makes the lambda a coroutine. Without a co_ keyword it would be an
    // ordinary function that throws before giving back a task.
    co_return;
  });
  // Checked without running the event loop first, so the body has to start inside the call itself.
  EXPECT_TRUE(ran);
  expectCriticalPair(flushedRecords(), "Uncaught zone error: ", "start-up failed");
}

TEST_F(CrashCaptureTest, ToolkitFailuresAreRecordedAtErrorWithoutAFlush) {
  AppLoggingInitializer::reportFrameworkFailure(std::make_exception_ptr(FrameworkFailure("layout broke")), {});
  // Gives an unwanted flush 30 ms to show itself before the batches are checked for being empty.
  testsupport::processEventsFor(std::chrono::milliseconds(30));
  EXPECT_TRUE(sender_.batches.empty());
  const auto records = buffer_->bufferedRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("kind"), "exception");
  EXPECT_EQ(records[0].at("level"), "error");
  EXPECT_EQ(records[0].at("message"), "layout broke");
}

TEST_F(CrashCaptureTest, KeyboardNoiseIsIgnoredByEveryHook) {
  // The text decides what counts as noise. The message further down has the same "qxkbcommon.cpp"
  // start but another ending, and it is recorded, so the start alone is not enough to be ignored.
  const auto noise = std::make_exception_ptr(Error("qxkbcommon.cpp: physical key already pressed"));
  EXPECT_TRUE(AppLoggingInitializer::reportUncaughtPlatformError(noise, {}));
  AppLoggingInitializer::reportUncaughtZoneError(noise, {});
  AppLoggingInitializer::reportFrameworkFailure(noise, {});
  testsupport::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_TRUE(buffer_->bufferedRecords().empty());
  AppLoggingInitializer::reportFrameworkFailure(std::make_exception_ptr(Error("qxkbcommon.cpp: bad keymap")), {});
  EXPECT_EQ(buffer_->bufferedRecords().size(), 1u);
}

TEST_F(CrashCaptureTest, FailingProvidersAreLoggedByName) {
  ProviderErrorLoggingObserver::providerDidFail("quotesProvider", "FutureProvider<Quote>", "quotesProvider",
                                                std::make_exception_ptr(StateError("no user")));
  // With an empty name the message falls back to the type in the second argument, not to the third
  // one with its "#3".
  ProviderErrorLoggingObserver::providerDidFail("", "FutureProvider<Quote>", "FutureProvider<Quote>#3",
                                                std::make_exception_ptr(StateError("no user")));
  const auto records = buffer_->bufferedRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("message"), "Provider failed: quotesProvider");
  EXPECT_EQ(records[0].at("level"), "error");
  EXPECT_EQ(records[0].at("error"), "Bad state: no user");
  EXPECT_EQ(records[1].at("message"), "Provider failed: FutureProvider<Quote>");
}

// A container made with the observer logs its failing holders by name, one record each, and
// nothing for the holders that succeed.
TEST_F(CrashCaptureTest, AContainerWithTheObserverLogsEachFailingHolderOnce) {
  static const FutureProvider<int> failingQuotes(QStringLiteral("failingQuotesProvider"), [](Ref&) -> QCoro::Task<int> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw StateError(QStringLiteral("no quotes"));
  });
  static const Provider<int> brokenCount(QStringLiteral("brokenCountProvider"),
                                         [](Ref&) -> int { throw StateError(QStringLiteral("no count")); });
  static const FutureProvider<int> goodQuotes(QStringLiteral("goodQuotesProvider"),
                                              [](Ref&) -> QCoro::Task<int> { co_return 3; });
  ProviderContainer container(nullptr, {std::make_shared<ProviderErrorLoggingObserver>()});
  auto failing = container.subscribe(failingQuotes);
  auto good = container.subscribe(goodQuotes);
  // The read rethrows the provider's failure and logs it at once. The other failing holder needs
  // at least a millisecond, which is why brokenCount comes first in the expected list.
  EXPECT_THROW(container.read(brokenCount), StateError);
  ASSERT_TRUE(testsupport::waitUntil([&] { return container.read(failingQuotes).hasError(); }));
  // Waiting for the good holder as well means that a record wrongly made for its success would
  // already be in the buffer when the messages are collected.
  ASSERT_TRUE(testsupport::waitUntil([&] { return container.read(goodQuotes).hasValue(); }));
  std::vector<std::string> messages;
  for (const auto& record : buffer_->bufferedRecords()) messages.push_back(record.at("message"));
  EXPECT_EQ(messages, (std::vector<std::string>{"Provider failed: brokenCountProvider",
                                                "Provider failed: failingQuotesProvider"}));
}

}  // namespace
