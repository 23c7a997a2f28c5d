#include "kestrova/services/system_notifications/system_notification_stream_service.h"

#include <gtest/gtest.h>

#include <atomic>

#include "brenk_common/config.h"
#include "kestrova/services/system_notifications/system_notification_controllers.h"
#include "notification_test_support.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

namespace {

using brenk::Json;
using kestrova::SystemNotificationStreamService;
using StreamStatus = kestrova::SystemNotificationStreamConnectionStatus;
using namespace notificationtest;
using namespace std::chrono_literals;
using testsupport::processEventsFor;
using testsupport::waitUntil;

constexpr const char* kStream = "/go-api/notifications/stream";
constexpr const char* kActive = "/go-api/notifications/active";

// The production waits scaled down by 100 (2 s → 20 ms, 30 s → 300 ms, heartbeat 60 s → 600 ms),
// on a clock only the test moves.
SystemNotificationStreamService::Timings scaled(const brenk::Clock* clock) { return {600ms, 20ms, 300ms, clock}; }

class TokenSequence : public brenk::TokenSource {
 public:
  explicit TokenSequence(QStringList tokens) : tokens_(std::move(tokens)) {}
  QCoro::Task<std::optional<QString>> getAccessToken(bool) override {
    ++asked;
    if (tokens_.isEmpty()) co_return std::nullopt;
    co_return tokens_.takeFirst();
  }
  int asked = 0;

 private:
  QStringList tokens_;
};

class SystemNotificationStreamTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    firstToken_ = signedToken(3600, "first");
    client_ = tokenClient(firstToken_);
  }
  // The client (and its kept-alive connection) goes before the stand-in stops.
  void TearDown() override {
    client_.reset();
    StandinTest::TearDown();
  }
  std::unique_ptr<SystemNotificationStreamService> makeService(std::shared_ptr<brenk::TokenSource> tokens = {}) {
    auto service = std::make_unique<SystemNotificationStreamService>(
        clientFuture(client_), url(kStream),
        [this]() -> QCoro::Task<> {
          ++changes_;
          co_return;
        },
        tokens, scaled(&clock_));
    QObject::connect(service.get(), &SystemNotificationStreamService::statusChanged,
                     [this](StreamStatus s) { statuses_.push_back(s); });
    QObject::connect(service.get(), &SystemNotificationStreamService::reconnectScheduled,
                     [this](std::chrono::milliseconds d) { delays_.push_back(d.count()); });
    return service;
  }
  size_t streamRequests() { return standin().requests("GET", kStream).size(); }
  // Once the `n`th reconnection is scheduled, moves the clock to it (not a millisecond earlier)
  // and runs it.
  void reconnectAfterDelay(SystemNotificationStreamService& service, size_t n) {
    ASSERT_TRUE(waitUntil([&] { return delays_.size() == n; })) << delays_.size();
    ASSERT_TRUE(service.reconnectTicker().isActive());
    clock_.advanceMilliseconds(delays_.back() - 1);
    EXPECT_FALSE(service.reconnectTicker().runIfDue());
    clock_.advanceMilliseconds(1);
    EXPECT_TRUE(service.reconnectTicker().runIfDue());
  }
  bool logged(const std::string& text) {
    for (const auto& r : log_->bufferedRecords()) {
      if (r.contains("message") && r["message"].get<std::string>().find(text) != std::string::npos) return true;
    }
    return false;
  }

  testsupport::ScopedLogBuffer log_;
  testsupport::FakeClock clock_;
  QString firstToken_;
  std::shared_ptr<brenk::HttpClientWrapper> client_;
  std::atomic<int> changes_{0};
  std::vector<StreamStatus> statuses_;
  std::vector<qint64> delays_;
};

TEST_F(SystemNotificationStreamTest, FailedAttemptsWaitDoublingDelaysCappedAndResetAfterSuccess) {
  standin().injectStatus("GET", kStream, 503, "down", 5);
  auto service = makeService();
  brenk::spawn(service->connect());
  for (size_t n = 1; n <= 5; ++n) reconnectAfterDelay(*service, n);
  ASSERT_TRUE(waitUntil([&] { return service->status() == StreamStatus::connected; }));
  // 2, 4, 8, 16 and 30 s, scaled.
  EXPECT_EQ(delays_, (std::vector<qint64>{20, 40, 80, 160, 300}));
  EXPECT_EQ(streamRequests(), 6u);
  // The failure's message, not its text form with the kind's prefix.
  EXPECT_TRUE(logged("System notification stream connection failed: System notification stream failed with status 503"));
  EXPECT_FALSE(logged("Exception: "));
  EXPECT_EQ(statuses_.front(), StreamStatus::connecting);
  EXPECT_EQ(statuses_.back(), StreamStatus::connected);
  EXPECT_EQ(service->reconnectAttempt(), 0);
  const auto sent = standin().requests("GET", kStream).back();
  EXPECT_EQ(sent.header("Accept"), "text/event-stream");
  EXPECT_EQ(sent.header("Cache-Control"), "no-cache");
  EXPECT_EQ(sent.header("Authorization"), "Bearer " + firstToken_.toStdString());

  // A dropped connection reconnects after the first delay again, announcing `reconnecting`.
  statuses_.clear();
  delays_.clear();
  standin().closeStreams("notifications");
  reconnectAfterDelay(*service, 1);
  ASSERT_TRUE(waitUntil([&] { return streamRequests() == 7u && service->status() == StreamStatus::connected; }));
  EXPECT_EQ(delays_, std::vector<qint64>{20});
  EXPECT_EQ(statuses_.front(), StreamStatus::reconnecting);
  EXPECT_TRUE(logged("System notification stream closed"));
}

TEST_F(SystemNotificationStreamTest, OnlyCompleteChangeEventsRefresh) {
  auto service = makeService();
  brenk::spawn(service->connect());
  ASSERT_TRUE(waitUntil([&] { return standin().openStreamCount("notifications") == 1 && service->status() == StreamStatus::connected; }));
  struct Case {
    const char* name;
    std::vector<std::string> pushes;
    int changes;
  };
  const std::vector<Case> cases = {
      {"one event", {"event: system_notifications_changed\ndata: {}\n\n"}, 1},
      {"data without an event line", {"data: {\"type\":\"system_notifications_changed\"}\n\n"}, 0},
      {"heartbeat and connected", {"event: heartbeat\ndata: {}\n\nevent: connected\n\n"}, 0},
      {"two event lines, the last counts", {"event: system_notifications_changed\nevent: other\n\n"}, 0},
      {"two event lines, last is the change", {"event: other\nevent: system_notifications_changed\n\n"}, 1},
      {"CR at a chunk end, LF in the next", {"event: system_notifications_changed\r", "\n\r", "\n"}, 1},
      {"CR line ends", {": comment\revent:system_notifications_changed\r\r"}, 1},
      {"no empty line yet", {"event: system_notifications_changed\n"}, 0},
  };
  for (const auto& c : cases) {
    changes_ = 0;
    for (size_t i = 0; i < c.pushes.size(); ++i) {
      standin().pushEvent("notifications", c.pushes[i]);
      // The parts of a case arrive as chunks of their own.
      if (i + 1 < c.pushes.size()) processEventsFor(30ms);
    }
    // A whole change event after the case (it ends any event the case left open): once it is
    // counted, all of the case has been read.
    standin().pushEvent("notifications", "event: system_notifications_changed\n\n");
    EXPECT_TRUE(waitUntil([&] { return changes_.load() >= c.changes + 1; })) << c.name;
    EXPECT_EQ(changes_.load(), c.changes + 1) << c.name;
  }
  EXPECT_EQ(streamRequests(), 1u);
}

TEST_F(SystemNotificationStreamTest, SilencePastTheHeartbeatReconnects) {
  auto service = makeService();
  brenk::spawn(service->connect());
  ASSERT_TRUE(waitUntil([&] { return service->status() == StreamStatus::connected; }));
  // Lines more often than the heartbeat keep the connection: each arrives (a change event after
  // it shows when) a millisecond before the heartbeat would be due.
  for (int i = 0; i < 8; ++i) {
    const int before = changes_.load();
    standin().pushEvent("notifications", "event: heartbeat\ndata: {}\n\nevent: system_notifications_changed\n\n");
    ASSERT_TRUE(waitUntil([&] { return changes_.load() > before; }));
    clock_.advanceMilliseconds(599);
    EXPECT_FALSE(service->heartbeatTicker().runIfDue()) << i;
  }
  EXPECT_EQ(streamRequests(), 1u);
  EXPECT_FALSE(logged("System notification stream heartbeat timeout"));
  // Silence for the whole heartbeat drops the connection, and it comes back after the delay.
  clock_.advanceMilliseconds(1);
  EXPECT_TRUE(service->heartbeatTicker().runIfDue());
  reconnectAfterDelay(*service, 1);
  ASSERT_TRUE(waitUntil([&] { return streamRequests() == 2u; }));
  EXPECT_TRUE(logged("System notification stream heartbeat timeout"));
}

TEST_F(SystemNotificationStreamTest, MalformedUtf8IsAStreamErrorAndReconnects) {
  auto service = makeService();
  brenk::spawn(service->connect());
  ASSERT_TRUE(waitUntil([&] { return service->status() == StreamStatus::connected; }));
  standin().pushEvent("notifications", "data: \xC0\xAF\n\n");
  reconnectAfterDelay(*service, 1);
  ASSERT_TRUE(waitUntil([&] { return streamRequests() == 2u; }));
  EXPECT_TRUE(logged("System notification stream error: "));
}

TEST_F(SystemNotificationStreamTest, DisconnectWhileTheHeadIsAwaitedIgnoresTheLateResponse) {
  // The head waits at the stand-in until the service has disconnected, then goes out.
  standin().injectFault(standin::FaultKind::Hold, "GET", kStream);
  auto service = makeService();
  brenk::spawn(service->connect());
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  service->disconnect();
  statuses_.clear();
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 0; }));
  processEventsFor(50ms);
  EXPECT_TRUE(statuses_.empty());
  EXPECT_EQ(service->status(), StreamStatus::disconnected);
  EXPECT_EQ(streamRequests(), 1u);
}

TEST_F(SystemNotificationStreamTest, ARefusedTokenIsRefreshedOnceThenRetriedOnTheDelays) {
  standin().injectStatus("GET", kStream, 401, R"({"error":"expired"})", -1);
  const QString second = signedToken(3600, "second");
  auto tokens = std::make_shared<TokenSequence>(QStringList{second});
  auto service = makeService(tokens);
  brenk::spawn(service->connect());
  // The first refusal fetches a fresh token and tries once with it; later refusals go on
  // retrying on the growing delays with that token, without forcing further fetches.
  for (size_t n = 1; n <= 3; ++n) reconnectAfterDelay(*service, n);
  ASSERT_TRUE(waitUntil([&] { return service->isWaitingForToken() && streamRequests() == 4u && delays_.size() == 4u; }));
  const auto sent = standin().requests("GET", kStream);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + firstToken_.toStdString());
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i].header("Authorization"), "Bearer " + second.toStdString());
  EXPECT_EQ(tokens->asked, 1);
  EXPECT_EQ(std::vector<qint64>(delays_.begin(), delays_.begin() + 3), (std::vector<qint64>{20, 40, 80}));
  EXPECT_EQ(service->status(), StreamStatus::reconnecting);
  EXPECT_TRUE(logged("SSE authentication failed"));

  // Once the service takes the token again, the next retry connects by itself.
  standin().clearFaults();
  reconnectAfterDelay(*service, 4);
  ASSERT_TRUE(waitUntil([&] { return service->status() == StreamStatus::connected; }));
  EXPECT_FALSE(service->isWaitingForToken());
}

// The session's token changes while a retry with the old one is still on its way: when that
// retry is refused, the new token is tried at once rather than lost.
TEST_F(SystemNotificationStreamTest, ATokenRefreshedWhileARetryIsOnItsWayIsTriedWhenTheRetryIsRefused) {
  const QString second = signedToken(3600, "second");
  const QString third = signedToken(3600, "third");
  standin().overrideRoute("GET", kStream, [this, third](const standin::Request& req, standin::Response& res, const standin::Params&) {
    if (req.get_header_value("Authorization") != "Bearer " + third.toStdString()) {
      return standin::StandinServer::sendError(res, 401, "EXPIRED", "token refused");
    }
    standin().serveEventStream(res, "notifications", "event: connected\ndata: {}\n\n");
  });
  auto service = makeService(std::make_shared<TokenSequence>(QStringList{second}));
  brenk::spawn(service->connect());
  reconnectAfterDelay(*service, 1);  // with the fresh token, refused too
  ASSERT_TRUE(waitUntil([&] { return service->isWaitingForToken() && delays_.size() == 2u; }));

  // The next retry is held at the service while the session's token changes.
  standin().injectFault(standin::FaultKind::Hold, "GET", kStream, 1);
  reconnectAfterDelay(*service, 2);
  ASSERT_TRUE(waitUntil([&] { return streamRequests() == 3u && standin().heldCount() == 1; }));
  service->notifyTokenRefreshed(third);
  standin().releaseHeld();  // the held retry is answered after the token changed
  ASSERT_TRUE(waitUntil([&] { return service->status() == StreamStatus::connected; }));
  EXPECT_EQ(streamRequests(), 4u);
  EXPECT_EQ(standin().requests("GET", kStream).back().header("Authorization"), "Bearer " + third.toStdString());
  EXPECT_EQ(delays_.size(), 2u) << "no wait before the new token";
}

TEST_F(SystemNotificationStreamTest, OneChangeEventGivesOneFetchOfTheActiveList) {
  brenk::Config::applyOverrides(Json{{"apiBaseUrl", baseUrl().toStdString()}});
  {
    brenk::ProviderContainer container;
    container.set(kestrova::systemNotificationClientProvider, clientFuture(client_));
    container.set(kestrova::systemNotificationStreamTimingsProvider, scaled(&clock_));
    auto feed = container.subscribe(kestrova::systemNotificationControllerProvider);
    auto stream = container.subscribe(kestrova::systemNotificationStreamControllerProvider);
    auto& controller = container.notifier(kestrova::systemNotificationStreamControllerProvider);
    brenk::spawn(controller.connect());
    ASSERT_TRUE(waitUntil([&] {
      return container.read(kestrova::systemNotificationStreamControllerProvider) == StreamStatus::connected;
    }));
    standin().store().put("system-notifications", "n1", notificationJson("n1", "announcement"));
    standin().pushEvent("notifications", "system_notifications_changed", "{}");
    const auto shown = [&container] {
      return container.read(kestrova::systemNotificationControllerProvider).activeNotifications.size();
    };
    ASSERT_TRUE(waitUntil([&] { return shown() == 1u; }));
    EXPECT_EQ(standin().requests("GET", kActive).size(), 1u);
    // An unnamed event whose data names the change is not the change event. A second change
    // event after it: once its fetch is in, any fetch the events before it caused is in as well.
    standin().pushEvent("notifications", "", "{\"type\":\"system_notifications_changed\"}");
    standin().store().put("system-notifications", "n2", notificationJson("n2", "announcement"));
    standin().pushEvent("notifications", "system_notifications_changed", "{}");
    ASSERT_TRUE(waitUntil([&] { return shown() == 2u; }));
    EXPECT_EQ(standin().requests("GET", kActive).size(), 2u);
    controller.disconnect();
    EXPECT_EQ(container.read(kestrova::systemNotificationStreamControllerProvider), StreamStatus::disconnected);
  }
  brenk::Config::resetToBuildSettings();
}

}  // namespace
