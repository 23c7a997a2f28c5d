/*
 * Signs a user in through a session, records an activity with the shared HTTP client and checks
 * both the request and the record that comes back, then checks that an activity without an action
 * is refused.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/activity.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/api/account_data_api.h"
#include "tests/brenk_common/providers/session_test_support.h"

namespace {

using brenk::Json;
using testsupport::runSync;

// The activity log belongs to the signed-in account, so this client is tried in a real session.
class AccountDataApiTest : public testsupport::SessionTest {};

TEST_F(AccountDataApiTest, RecordsAnActivityForTheSignedInUser) {
  addPoolUser(kAnn, Json::object());
  const auto ann = signIn(kAnn);
  ASSERT_TRUE(ann);
  // Drops what signing in has sent, so the count below starts with this test's own call.
  standin().clearRequests();
  const kestrova::AccountDataApi account(runSync(brenk::sharedHttpClient()));

  const brenk::Activity logged =
      runSync(account.createActivity(Json{{"action", "USER_LOGGED_IN"}, {"description", "Signed in"}}));
  EXPECT_FALSE(logged.id.isEmpty());
  EXPECT_EQ(logged.action, brenk::ActivityAction::userLoggedIn);
  EXPECT_EQ(logged.description, "Signed in");
  ASSERT_TRUE(logged.user);
  // The body sent names no user; the service fills in the one who is signed in.
  EXPECT_EQ(logged.user->id, ann->id);
  const auto sent = requests("POST", "/go-api/account/activities");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"action":"USER_LOGGED_IN","description":"Signed in"})");

  try {
    runSync(account.createActivity(Json{{"description", "no action"}}));
    // Reached when the call returns normally, which would otherwise let the test pass unnoticed.
    ADD_FAILURE() << "an activity without an action was accepted";
  } catch (const std::exception& e) {
    EXPECT_TRUE(brenk::errorText(e).contains("VALIDATION_ERROR")) << brenk::errorText(e).toStdString();
  }
}

}  // namespace
