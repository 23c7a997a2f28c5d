/*
 * Checks how a server reply listing notifications is turned into the state an app shows. The JSON
 * passes through ActiveSystemNotificationResponse::fromJson, which throws on a malformed reply,
 * and then through SystemNotificationState::fromActiveResponse, which keeps the active entries and
 * picks a primary one and an app status. Whether an entry is active is judged against the
 * serverTime inside the reply, so the tests set the time by writing it into the JSON.
 */
#include "kestrova/services/system_notifications/system_notification_state.h"

#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"
#include "notification_test_support.h"

namespace {

using brenk::Json;
using kestrova::ActiveSystemNotificationResponse;
using kestrova::SystemNotificationAppStatus;
using kestrova::SystemNotificationState;
using notificationtest::notificationJson;

// Parses as it builds, so a bad time or entry throws from this call; the malformed-reply test
// relies on that.
ActiveSystemNotificationResponse reply(const std::string& serverTime, const Json& notifications) {
  return ActiveSystemNotificationResponse::fromJson(Json{{"serverTime", serverTime}, {"notifications", notifications}});
}

TEST(SystemNotificationStateTest, DisplayWindowFollowsTheServerClock) {
  struct Case {
    const char* name;
    Json notification;
    bool active;
  };
  const std::string now = "2026-03-01T10:00:00Z";
  // The window includes its start and excludes its end: with now at 10:00:00Z, an end of 10:00:00Z
  // is already over, while 10:00:00.001Z still shows. Times compare as instants, so 12:00+02:00
  // equals 10:00Z and counts as started. Status matters too: a scheduled entry inside its window
  // is active.
  const std::vector<Case> cases = {
      {"start equals server time", notificationJson("a", "announcement", "published", now), true},
      {"end equals server time", notificationJson("b", "announcement", "published", "2026-02-01T00:00:00Z", now), false},
      {"end just after", notificationJson("c", "announcement", "scheduled", "2026-02-01T00:00:00Z", "2026-03-01T10:00:00.001Z"), true},
      {"start in the future", notificationJson("d", "announcement", "published", "2026-03-01T10:00:01Z"), false},
      {"offset form of the same instant", notificationJson("e", "announcement", "published", "2026-03-01T12:00:00+02:00"), true},
      {"draft", notificationJson("f", "announcement", "draft"), false},
      {"disabled", notificationJson("g", "maintenance", "disabled"), false},
      {"cancelled", notificationJson("h", "dashboard", "cancelled"), false},
  };
  for (const auto& c : cases) {
    const auto state = SystemNotificationState::fromActiveResponse(reply(now, Json::array({c.notification})));
    EXPECT_EQ(state.activeNotifications.size(), c.active ? 1 : 0) << c.name;
  }
}

TEST(SystemNotificationStateTest, MaintenanceIsPrimaryOverAnEarlierAnnouncement) {
  // Maintenance comes last here, so its choice as primary can't come from list order. The active
  // list itself keeps the order of the reply.
  const auto state = SystemNotificationState::fromActiveResponse(
      reply("2026-03-01T10:00:00Z", Json::array({notificationJson("ann", "announcement"), notificationJson("dash", "dashboard"),
                                                 notificationJson("mnt", "maintenance")})));
  EXPECT_EQ(state.appStatus, SystemNotificationAppStatus::maintenanceNotice);
  ASSERT_TRUE(state.primaryNotification);
  EXPECT_EQ(state.primaryNotification->id, "mnt");
  ASSERT_EQ(state.activeNotifications.size(), 3);
  EXPECT_EQ(state.activeNotifications[0].id, "ann");
  EXPECT_EQ(state.activeNotifications[1].id, "dash");
  EXPECT_TRUE(state.serverTime->isUtc());
  // Dashboard messages never count as unread.
  EXPECT_EQ(kestrova::activeSystemNotificationIds(state), (QSet<QString>{"ann", "mnt"}));

  // A dashboard entry alone neither becomes primary nor changes the app status.
  const auto onlyDashboard = SystemNotificationState::fromActiveResponse(
      reply("2026-03-01T10:00:00Z", Json::array({notificationJson("dash", "dashboard")})));
  EXPECT_EQ(onlyDashboard.appStatus, SystemNotificationAppStatus::normal);
  EXPECT_FALSE(onlyDashboard.primaryNotification);
}

TEST(SystemNotificationStateTest, MalformedRepliesFail) {
  // A try block instead of EXPECT_THROW, because the message is checked as well; ADD_FAILURE
  // catches the case where nothing is thrown.
  try {
    ActiveSystemNotificationResponse::fromJson(Json{{"notifications", Json::array()}});
    ADD_FAILURE();
  } catch (const brenk::FormatError& e) {
    EXPECT_EQ(e.message(), "Active notifications missing serverTime.");
  }
  try {
    // A value of the wrong type gets the same message as an absent key.
    ActiveSystemNotificationResponse::fromJson(Json{{"serverTime", "2026-01-01T00:00:00Z"}, {"notifications", Json::object()}});
    ADD_FAILURE();
  } catch (const brenk::FormatError& e) {
    EXPECT_EQ(e.message(), "Active notifications missing notifications.");
  }
  EXPECT_THROW(reply("yesterday", Json::array()), brenk::FormatError);
  Json badType = notificationJson("x", "popup");
  // One unknown type fails the whole reply, even beside a valid entry.
  EXPECT_THROW(reply("2026-01-01T00:00:00Z", Json::array({notificationJson("ok", "announcement"), badType})), brenk::Error);
  EXPECT_THROW(ActiveSystemNotificationResponse::fromJson(Json{{"serverTime", "2026-01-01T00:00:00Z"},
                                                               {"notifications", Json::array()},
                                                               {"blockingMaintenance", "soon"}}),
               brenk::Error);
  const auto withBlocking = ActiveSystemNotificationResponse::fromJson(
      Json{{"serverTime", "2026-01-01T00:00:00Z"}, {"notifications", Json::array()},
           {"blockingMaintenance", notificationJson("m", "maintenance")}});
  ASSERT_TRUE(withBlocking.blockingMaintenance);
  EXPECT_EQ(withBlocking.blockingMaintenance->id, "m");
}

}  // namespace
