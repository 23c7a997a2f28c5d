/*
 * Checks how screens share one chat panel through a published context. Each show returns a token,
 * and a release hides the panel only if it carries the latest one, so a screen that leaves late
 * cannot hide its successor's chat. GlobalChatHost wraps this for a screen: sync publishes or
 * withdraws at once, deactivate gives up its token at once but releases in a later turn of the
 * event loop.
 */
#include <gtest/gtest.h>

#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/providers/provider_container.h"
#include "tests/support/run_sync.h"

using namespace brenk;

namespace {

// Has a fixed key and signature, so that two separate objects can stand for the same context or
// for a changed one under the same key.
class SignedChatAdapter : public ChatDomainAdapter {
 public:
  SignedChatAdapter(QString key, QString signature) : key_(std::move(key)), signature_(std::move(signature)) {}
  QString sessionKey() const override { return key_; }
  ChatSessionParams sessionParams() const override { return {}; }
  std::optional<QString> contextSignature() const override { return signature_; }

 private:
  QString key_;
  QString signature_;
};

TEST(GlobalChatContext, OnlyTheLatestTokenHides) {
  ProviderContainer container;
  GlobalChatContext& context = container.notifier(globalChatContextProvider);
  int changes = 0;
  // Counting notifications separates a call that only registers an adapter from one that changes
  // what listeners see.
  auto hold = container.listen(globalChatContextProvider, &context, [&](const auto&) { ++changes; });
  context.release(1);  // nothing published yet
  EXPECT_FALSE(context.state());

  auto a = std::make_shared<SignedChatAdapter>("a-1", "image:1");
  auto b = std::make_shared<SignedChatAdapter>("user-files", "files");
  EXPECT_EQ(context.show(a, "a-1", ChatPanelMode::primary, false), 1);
  EXPECT_EQ(context.show(b, "user-files", ChatPanelMode::primary, true), 2);
  // Token 2 is the latest by now, so this must leave the second adapter's chat visible.
  context.release(1);
  ASSERT_TRUE(context.state());
  EXPECT_TRUE(context.state()->visible);
  EXPECT_EQ(context.state()->sessionKey, QStringLiteral("user-files"));
  context.release(2);
  ASSERT_TRUE(context.state());
  EXPECT_FALSE(context.state()->visible) << "hidden, not removed";
  EXPECT_EQ(context.state()->adapter, b);
  EXPECT_TRUE(context.state()->shellHosted);
  const int afterRelease = changes;

  // A new adapter object with the same signature is registered but changes nothing shown.
  EXPECT_EQ(context.show(b, "user-files", ChatPanelMode::primary, true), 3);
  // Showing the same adapter after the release notifies because visible turns from false to true.
  const int shown = changes;
  EXPECT_GT(shown, afterRelease);
  auto again = std::make_shared<SignedChatAdapter>("user-files", "files");
  EXPECT_EQ(context.show(again, "user-files", ChatPanelMode::primary, true), 4);
  EXPECT_EQ(changes, shown);
  // The token still advances and the registry must return the new object, even though listeners
  // heard nothing.
  EXPECT_EQ(container.read(chatAdapterRegistryProvider)->lookup("user-files"), again);
  auto moved = std::make_shared<SignedChatAdapter>("user-files", "files:folder-2");
  context.show(moved, "user-files", ChatPanelMode::primary, true);
  // Same key but another signature: that alone is enough for exactly one more notification.
  EXPECT_EQ(changes, shown + 1);
}

TEST(GlobalChatHost, ALeavingScreensLateReleaseIsIgnored) {
  ProviderContainer container;
  GlobalChatContext& context = container.notifier(globalChatContextProvider);
  GlobalChatHost leaving(container);
  GlobalChatHost arriving(container, ChatPanelMode::document);
  leaving.sync(std::make_shared<SignedChatAdapter>("a-1", "x"), false);
  // The order matters: the token is dropped here, and the arriving host publishes before the
  // pending release runs.
  leaving.deactivate();
  EXPECT_FALSE(leaving.token());
  arriving.sync(std::make_shared<SignedChatAdapter>("a-2", "y"), false);
  // Lets the pending release run, so the checks below see its effect if it had one.
  testsupport::nextTurn();
  testsupport::nextTurn();
  ASSERT_TRUE(context.state());
  EXPECT_TRUE(context.state()->visible);
  EXPECT_EQ(context.state()->sessionKey, QStringLiteral("a-2"));
  EXPECT_EQ(context.state()->mode, ChatPanelMode::document);

  // Hidden (a narrow window) or without an adapter, a host withdraws its own publication.
  arriving.sync(std::make_shared<SignedChatAdapter>("a-2", "y"), true);
  // No turn is awaited here: withdrawing through sync works immediately, unlike deactivate.
  EXPECT_FALSE(context.state()->visible);
  EXPECT_FALSE(arriving.token());

  // Leaving for a screen that publishes nothing hides the panel in the next turn.
  GlobalChatHost last(container);
  last.sync(std::make_shared<SignedChatAdapter>("a-3", "z"), false);
  last.deactivate();
  // Still visible, because the release waits for the event loop; this gap gives a next screen time
  // to publish.
  EXPECT_TRUE(context.state()->visible);
  testsupport::nextTurn();
  testsupport::nextTurn();
  EXPECT_FALSE(context.state()->visible);
}

}  // namespace
