#include <gtest/gtest.h>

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

  runSync(controller.refresh());
  auto state = holders.read(kestrova::systemNotificationControllerProvider);
  ASSERT_TRUE(state.errorText);
  EXPECT_TRUE(state.errorText->contains("User not authenticated")) << state.errorText->toStdString();
  EXPECT_TRUE(standin().requests("GET", "/go-api/notifications/active").empty());

  signIn(kAnn);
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
