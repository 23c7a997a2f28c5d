#include "kestrova/services/system_notifications/system_notification_controllers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "brenk_common/config.h"
#include "notification_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"
#include "brenk_common/providers/preferences_store_provider.h"

namespace {

using brenk::Json;
using kestrova::SystemNotificationController;
using namespace notificationtest;
using testsupport::runSync;

class SystemNotificationControllerTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    brenk::Config::applyOverrides(Json{{"apiBaseUrl", baseUrl().toStdString()}});
    // Kept as a member as well as given to the container, so that tests can seed it, read what was
    // written and make writes fail.
    store_ = std::make_shared<brenk::MemoryPreferencesStore>();
    holders_->set(brenk::preferencesStoreProvider, std::shared_ptr<brenk::PreferencesStore>(store_));
    // The token is saved while the client is built, so that a test can compare it with the
    // Authorization header that was sent.
    holders_->set(kestrova::systemNotificationClientProvider, clientFuture(tokenClient(firstToken_ = signedToken(3600, "first"))));
  }
  // The holders (and the client's kept-alive connection) go before the stand-in stops.
  void TearDown() override {
    holders_.reset();
    brenk::Config::resetToBuildSettings();
    StandinTest::TearDown();
  }
  void publish(const Json& n) { standin().store().put("system-notifications", n["id"].get<std::string>(), n); }
  SystemNotificationController& controller() { return holders_->notifier(kestrova::systemNotificationControllerProvider); }
  kestrova::SystemNotificationState state() { return holders_->read(kestrova::systemNotificationControllerProvider); }

  QString firstToken_;
  std::shared_ptr<brenk::MemoryPreferencesStore> store_;
  // Held by pointer so that TearDown can destroy the container at a chosen moment, before the
  // fixture's members go.
  std::unique_ptr<brenk::ProviderContainer> holders_ = std::make_unique<brenk::ProviderContainer>();
};

TEST_F(SystemNotificationControllerTest, RefreshPublishesLoadingThenTheActiveList) {
  publish(notificationJson("ann", "announcement"));
  // Published, but its display window closed on 2020-02-01, so it must be missing from the active
  // list.
  publish(notificationJson("old", "maintenance", "published", "2020-01-01T00:00:00Z", "2020-02-01T00:00:00Z"));
  auto sub = holders_->subscribe(kestrova::systemNotificationControllerProvider);
  std::vector<bool> loading;
  QObject context;
  // `loading` is declared before `context` and `listener`, so it outlives the callback that fills
  // it.
  auto listener = holders_->listen(kestrova::systemNotificationControllerProvider, &context,
                                    [&](const kestrova::SystemNotificationState& s) { loading.push_back(s.isLoading); });
  runSync(controller().refresh());
  // Exactly two publications: one when the request starts and one with the answer. An extra state
  // change in between would add an entry and fail here.
  EXPECT_EQ(loading, (std::vector<bool>{true, false}));
  const auto s = state();
  ASSERT_EQ(s.activeNotifications.size(), 1);
  EXPECT_EQ(s.activeNotifications[0].id, "ann");
  EXPECT_EQ(s.appStatus, kestrova::SystemNotificationAppStatus::announcement);
  EXPECT_FALSE(s.errorText);
  const auto sent = standin().requests("GET", "/go-api/notifications/active");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + firstToken_.toStdString());
}

TEST_F(SystemNotificationControllerTest, FailedRefreshKeepsTheLastGoodListWithTheError) {
  publish(notificationJson("ann", "announcement"));
  auto sub = holders_->subscribe(kestrova::systemNotificationControllerProvider);
  runSync(controller().refresh());
  ASSERT_EQ(state().activeNotifications.size(), 1);

  // The last argument limits the fault to one request, so a later refresh reaches the stored list
  // again.
  standin().injectStatus("GET", "/go-api/notifications/active", 400, R"({"error":"bad"})", 1);
  runSync(controller().refresh());
  auto s = state();
  EXPECT_EQ(s.activeNotifications.size(), 1);
  EXPECT_FALSE(s.isLoading);
  ASSERT_TRUE(s.errorText);
  EXPECT_TRUE(s.errorText->contains("ValidationError")) << s.errorText->toStdString();

  // A reply that is not a list of notifications is an error too; the next good refresh clears it.
  standin().injectStatus("GET", "/go-api/notifications/active", 200, R"([1,2])", 1);
  runSync(controller().refresh());
  EXPECT_TRUE(state().errorText);
  publish(notificationJson("mnt", "maintenance"));
  runSync(controller().refresh());
  s = state();
  EXPECT_FALSE(s.errorText);
  EXPECT_EQ(s.activeNotifications.size(), 2);
}

TEST_F(SystemNotificationControllerTest, AReplyOlderThanTheLatestRequestIsDropped) {
  std::atomic<int> calls{0};
  standin().overrideRoute("GET", "/go-api/notifications/active",
                          [&](const standin::Request&, standin::Response& res, const standin::Params&) {
                            const int call = ++calls;
                            // The list depends on the order in which requests reach the handler:
                            // call 1 gets "stale", later calls get "fresh".
                            Json list = Json::array({notificationJson(call == 1 ? "stale" : "fresh", "announcement")});
                            standin::StandinServer::sendJson(
                                res, 200, Json{{"serverTime", "2026-06-01T00:00:00Z"}, {"notifications", list}});
                          });
  auto sub = holders_->subscribe(kestrova::systemNotificationControllerProvider);
  // The first request is answered last, with a list the second one replaced.
  standin().injectFault(standin::FaultKind::HoldAnswer, "GET", "/go-api/notifications/active");
  auto first = controller().refresh();
  // Once the first answer is held, the second refresh is certain to be the later request and to
  // get its own answer straight away.
  ASSERT_TRUE(testsupport::waitUntil([&] { return standin().heldCount() == 1; }));
  runSync(controller().refresh());
  standin().releaseHeld();
  // The first refresh has to finish before the state is read: only then has the stale list had its
  // chance to replace "fresh".
  runSync(std::move(first));
  const auto s = state();
  ASSERT_EQ(s.activeNotifications.size(), 1);
  EXPECT_EQ(s.activeNotifications[0].id, "fresh");
  EXPECT_FALSE(s.isLoading);
}

TEST_F(SystemNotificationControllerTest, ReadIdsAreStoredSortedWithoutEmptyIds) {
  auto sub = holders_->subscribe(kestrova::systemNotificationReadControllerProvider);
  auto& read = holders_->notifier(kestrova::systemNotificationReadControllerProvider);
  read.markRead({"b", "", "a"});
  EXPECT_EQ(holders_->read(kestrova::systemNotificationReadControllerProvider), (QSet<QString>{"a", "b"}));
  EXPECT_EQ(store_->getStringList("system_notification_read_ids"), (QStringList{"a", "b"}));
  read.markRead({"0"});
  // New ids are added to the earlier ones and the whole list is written again in order, so "0"
  // comes out before "a" and "b".
  EXPECT_EQ(store_->getStringList("system_notification_read_ids"), (QStringList{"0", "a", "b"}));

  // A failed write keeps the published set.
  store_->setFailWrites(true);
  read.markRead({"c"});
  EXPECT_TRUE(holders_->read(kestrova::systemNotificationReadControllerProvider).contains("c"));
  // Dismissed ids have a key of their own, which marking as read leaves unset.
  EXPECT_FALSE(store_->value("system_notification_dismissed_ids"));
}

TEST_F(SystemNotificationControllerTest, UnreadCountLeavesOutReadDismissedAndDashboardIds) {
  // Seeded before the providers are first read, so that the controllers start from these stored
  // ids.
  store_->setStringList("system_notification_read_ids", {"a1"});
  store_->setStringList("system_notification_dismissed_ids", {"m1"});
  for (const auto& [id, type] : std::vector<std::pair<std::string, std::string>>{
           {"a1", "announcement"}, {"a2", "announcement"}, {"m1", "maintenance"}, {"m2", "maintenance"}, {"d1", "dashboard"}}) {
    // Of the five, a1 is read, m1 is dismissed and d1 is a dashboard notification, which leaves a2
    // and m2: a count of 2, then 1 once a2 is read.
    publish(notificationJson(id, type));
  }
  auto sub = holders_->subscribe(kestrova::unreadSystemNotificationCountProvider);
  // Stored ids alone count for nothing: before the first refresh there is no list to count in.
  EXPECT_EQ(holders_->read(kestrova::unreadSystemNotificationCountProvider), 0);
  runSync(controller().refresh());
  EXPECT_EQ(holders_->read(kestrova::unreadSystemNotificationCountProvider), 2);
  holders_->notifier(kestrova::systemNotificationReadControllerProvider).markRead({"a2"});
  // The count follows the read set without another refresh.
  EXPECT_EQ(holders_->read(kestrova::unreadSystemNotificationCountProvider), 1);
  EXPECT_EQ(store_->getStringList("system_notification_dismissed_ids"), QStringList{"m1"});
}

}  // namespace
