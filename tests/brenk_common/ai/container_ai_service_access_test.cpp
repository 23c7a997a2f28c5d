/*
 * Runs a text rewrite through the session-backed access object and checks that the prompt request
 * and the chat request carry the signed-in user's token, with the user id on the latter. After
 * sign-out the same service object must fail before it sends anything.
 */
#include "brenk_common/ai/interfaces/ai_service_access.h"

#include <gtest/gtest.h>

#include "brenk_common/ai/rewrite_service.h"
#include "tests/brenk_common/providers/session_test_support.h"

using namespace brenk;
using testsupport::runSync;

namespace {

class ContainerAIServiceAccessTest : public testsupport::SessionTest {};

}  // namespace

TEST_F(ContainerAIServiceAccessTest, RewriteRunsAsTheSignedInUserAndStopsAfterSignOut) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  const auto user = signIn(kAnn);
  ASSERT_TRUE(user);
  auto access = std::make_shared<ContainerAIServiceAccess>(container());
  // Drops the sign-in traffic, so the counts below cover the rewrite alone.
  standin().clearRequests();

  RewriteService service = runSync(RewriteService::forCurrentUser(access));
  EXPECT_EQ(runSync(service.rewriteText(QStringLiteral("the gutter is loose"))), "The gutter is loose.");

  const std::string bearer = "Bearer " + session().cachedToken()->toStdString();
  const auto prompts = requests("GET", "/go-api/prompts/rewrite_prompt");
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].header("Authorization"), bearer);
  const auto calls = requests("POST", "/v1/chat/completions");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].header("Authorization"), bearer);
  EXPECT_EQ(calls[0].header("X-Kestrova-User-UID"), user->id.toStdString());
  EXPECT_EQ(calls[0].header("X-Kestrova-Task-Type"), "TEXT_REWRITE");

  // The user id is read at every request: after sign-out nothing is sent.
  signOut();
  EXPECT_FALSE(access->currentUserId());
  try {
    runSync(service.rewriteText(QStringLiteral("again")));
    // Reached only if the call didn't throw, so a silent success also fails the test.
    ADD_FAILURE() << "no failure";
  } catch (const OpenAIServiceError& e) {
    EXPECT_EQ(e.message(), "User UID is required for LLM usage attribution");
  }
  // Still the one request from before the sign-out: the second rewrite failed without reaching the
  // gateway.
  EXPECT_EQ(requests("POST", "/v1/chat/completions").size(), 1u);
}
