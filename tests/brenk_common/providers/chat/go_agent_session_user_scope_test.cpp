/*
 * Signs one user in, opens a conversation, signs out and signs another user in on the same
 * container and key. Controllers come from the container's provider and live in the user's scope,
 * so sign-out must dispose the controller and close its stream. The second user then gets a new
 * controller with no session and no messages.
 */
#include <gtest/gtest.h>

#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "tests/brenk_common/providers/session_test_support.h"
#include "tools/standin/agent_script.h"

using namespace brenk;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class FixedChatAdapter : public ChatDomainAdapter {
 public:
  QString sessionKey() const override { return QStringLiteral("a-1"); }
  ChatSessionParams sessionParams() const override { return {}; }
};

class SessionControllersOfTheUserTest : public testsupport::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    standin().agent().setHeartbeatInterval(std::chrono::milliseconds(0));
    // A user is entered twice, in the pool and in the service, before either signs in.
    addPoolUser(kAnn, {{"given_name", "Ann"}});
    addServiceUser("u-ann", kAnn);
    addPoolUser(kBob, {{"given_name", "Bob"}});
    addServiceUser("u-bob", kBob);
  }
};

TEST_F(SessionControllersOfTheUserTest, AnotherUsersSignInFindsNoneOfThePreviousConversations) {
  signIn(kAnn);
  ProviderContainer& c = container();
  c.read(chatAdapterRegistryProvider)->registerAdapter(QStringLiteral("a-1"), std::make_shared<FixedChatAdapter>());
  // The container owns the controller, and this reference ends with the sign-out. The stream key
  // is therefore copied into a string while the controller is still alive.
  GoAgentSessionController& ann = c.notifier(goAgentSessionControllerProvider(QStringLiteral("a-1")));
  EXPECT_TRUE(c.isUserScoped(goAgentSessionControllerProvider(QStringLiteral("a-1"))));
  runSync(ann.initSession());
  ASSERT_TRUE(waitUntil([&] { return ann.state().isConnected; }));
  ann.addSystemMessage(QStringLiteral("Ann's note"));
  const std::string stream = standin::AgentScript::sessionStreamKey(ann.state().session->sessionId.toStdString());
  EXPECT_EQ(standin().openStreamCount(stream), 1);

  signOut();
  EXPECT_FALSE(c.isAlive(goAgentSessionControllerProvider(QStringLiteral("a-1"))));
  EXPECT_TRUE(waitUntil([&] { return standin().openStreamCount(stream) == 0; }));

  signIn(kBob);
  const GoAgentSessionController& bob = c.notifier(goAgentSessionControllerProvider(QStringLiteral("a-1")));
  EXPECT_FALSE(bob.state().session);
  EXPECT_TRUE(bob.state().messages.isEmpty());
  EXPECT_EQ(standin().openStreamCount(stream), 0);
}

}  // namespace
