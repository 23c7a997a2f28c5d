/*
 * Drives the notification controllers through a session that signs in and out, with no client of
 * their own put in. The first test refreshes signed out, then signed in, and compares the token
 * that was sent with the session's. The second has the event stream refused for its token, steps
 * its retries with a test clock, then changes the session's token and expects the stream to
 * reconnect and bring in a new notification.
 */
#include <gtest/gtest.h>

#include "brenk_common/utils/spawn.h"
#include "kestrova/services/system_notifications/system_notification_controllers.h"
#include "notification_test_support.h"
#include "tests/brenk_common/providers/session_test_support.h"

namespace {

using brenk::Json;
using testsupport::runSync;

class SystemNotificationSessionTest : public testsupport::SessionTest {};

// Without a test client the notifications reach the service through the signed-in session.
TEST_F(SystemNotificationSessionTest, RefreshGoesThroughTheSignedInSessionAndFailsWhenSignedOut) {
  addPoolUser(kAnn, Json::object());
  standin().store().put("system-notifications", "ann", notificationtest::notificationJson("ann", "announcement"));
  brenk::ProviderContainer& holders = container();
  auto sub = holders.subscribe(kestrova::systemNotificationControllerProvider);
  auto& controller = holders.notifier(kestrova::systemNotificationControllerProvider);

  // The user exists but nobody is signed in yet. The refresh still runs to its end and reports the
  // failure in errorText instead of throwing it to the caller.
  runSync(controller.refresh());
  auto state = holders.read(kestrova::systemNotificationControllerProvider);
  ASSERT_TRUE(state.errorText);
  EXPECT_TRUE(state.errorText->contains("User not authenticated")) << state.errorText->toStdString();
  EXPECT_TRUE(standin().requests("GET", "/go-api/notifications/active").empty());

  signIn(kAnn);
  // The same controller object is used before and after the sign-in, so the earlier failure must
  // not stick to it.
  runSync(controller.refresh());
  state = holders.read(kestrova::systemNotificationControllerProvider);
  EXPECT_FALSE(state.errorText) << state.errorText.value_or(QString()).toStdString();
  ASSERT_EQ(state.activeNotifications.size(), 1);
  const auto sent = standin().requests("GET", "/go-api/notifications/active");
  ASSERT_EQ(sent.size(), 1u);
  const QString sessionToken = runSync(session().getAccessToken());
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + sessionToken.toStdString());

  // The stream's retry after a refusal asks the session for its token.
  const auto tokens = holders.read(kestrova::systemNotificationTokenSourceProvider);
  ASSERT_TRUE(tokens);
  EXPECT_EQ(runSync(tokens->getAccessToken(false)), std::optional<QString>(sessionToken));
}

}  // namespace

namespace {

// A refresh that gives back the token the service refused.
class SameTokenSource : public brenk::TokenSource {
 public:
  explicit SameTokenSource(QString token) : token_(std::move(token)) {}
  // Ignores its argument, so even a call that asks for a new token gets the refused one back.
  QCoro::Task<std::optional<QString>> getAccessToken(bool) override {
    ++asked;
    co_return std::optional<QString>(token_);
  }
  // Lets the test tell one request for a token from one request per retry.
  int asked = 0;

 private:
  QString token_;
};

TEST_F(SystemNotificationSessionTest, AStreamRefusedForItsTokenComesBackWithTheSessionsNextToken) {
  using Status = kestrova::SystemNotificationStreamConnectionStatus;
  using namespace std::chrono_literals;
  addPoolUser(kAnn, Json::object());
  brenk::ProviderContainer& holders = container();
  signIn(kAnn);
  const QString refused = runSync(session().getAccessToken());
  // The service refuses the session's first token on the stream and takes any other live one.
  standin().overrideRoute("GET", "/go-api/notifications/stream",
                          [this, refused](const standin::Request& req, standin::Response& res, const standin::Params&) {
                            if (req.get_header_value("Authorization") == "Bearer " + refused.toStdString()) {
                              return standin::StandinServer::sendError(res, 401, "EXPIRED", "token refused");
                            }
                            // The blank line ends the event in the event-stream format; without it
                            // the client would not yet have a complete "connected" event.
                            standin().serveEventStream(res, "notifications", "event: connected\ndata: {}\n\n");
                          });
  const auto sameToken = std::make_shared<SameTokenSource>(refused);
  // Token source and timings are replaced before the stream service is first read, so that it
  // starts out with both.
  holders.set(kestrova::systemNotificationTokenSourceProvider, std::shared_ptr<brenk::TokenSource>(sameToken));
  // The stream's waits on the test's clock: no heartbeat runs out while the machine is busy.
  holders.set(kestrova::systemNotificationStreamTimingsProvider,
              kestrova::SystemNotificationStreamTimings{600ms, 20ms, 300ms, clock_.get()});
  // The feed is subscribed along with the stream, because the last check waits for a stream event
  // to change the feed's list.
  auto feed = holders.subscribe(kestrova::systemNotificationControllerProvider);
  auto stream = holders.subscribe(kestrova::systemNotificationStreamControllerProvider);
  auto& controller = holders.notifier(kestrova::systemNotificationStreamControllerProvider);
  // Spawned and not awaited, because the test has to move the clock while the connection is still
  // being tried.
  brenk::spawn(controller.connect());
  const auto service = holders.read(kestrova::systemNotificationStreamServiceProvider);
  // Refused, refreshed to the same token, and still retried on the delays meanwhile.
  for (int retry = 0; retry < 2; ++retry) {
    // The clock may move only once the ticker is active; a step made earlier would not count
    // towards the delay that is about to start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return service->reconnectTicker().isActive(); }));
    clock_->advanceMilliseconds(300);  // the longest of the delays
    ASSERT_TRUE(service->reconnectTicker().runIfDue());
  }
  // The first attempt and the two retries make the three requests.
  ASSERT_TRUE(testsupport::waitUntil([&] {
    return service->isWaitingForToken() && requests("GET", "/go-api/notifications/stream").size() >= 3u;
  }));
  // Asked once over three refusals: after getting the same token back, the stream waits for a
  // different one and does not ask again at each retry.
  EXPECT_EQ(sameToken->asked, 1);
  EXPECT_EQ(holders.read(kestrova::systemNotificationStreamControllerProvider), Status::reconnecting);

  // The session's token changes: the stream reconnects with it and delivers the next change.
  const QString next = runSync(session().getAccessToken(true));
  // If the new token equalled the refused one, the route would refuse it again and the wait below
  // would only time out.
  ASSERT_NE(next, refused);
  // The clock is not advanced here, so the reconnect has to come from the token change and not
  // from a retry delay running out.
  ASSERT_TRUE(testsupport::waitUntil(
      [&] { return holders.read(kestrova::systemNotificationStreamControllerProvider) == Status::connected; }));
  EXPECT_EQ(requests("GET", "/go-api/notifications/stream").back().header("Authorization"),
            "Bearer " + next.toStdString());
  // Stored before the event is pushed: the event carries only "{}", so the list has to be fetched
  // again to show the new notification.
  standin().store().put("system-notifications", "n1", notificationtest::notificationJson("n1", "announcement"));
  standin().pushEvent("notifications", "system_notifications_changed", "{}");
  EXPECT_TRUE(testsupport::waitUntil(
      [&] { return holders.read(kestrova::systemNotificationControllerProvider).activeNotifications.size() == 1; }));
  controller.disconnect();
}

}  // namespace
