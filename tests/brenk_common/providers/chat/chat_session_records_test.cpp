/*
 * Checks the plain records of a chat session, the adapter registry and defaults, and the values
 * derived from a session's state. State is changed by handing copyWith a set of changes, where a
 * field not given keeps its value. Derived providers select a part of that state and tell their
 * listeners only when the part differs by its own comparison. The last tests count those
 * notifications, first over a settable source and then over a real controller.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "brenk_common/services/chat/chat_adapter_registry.h"
#include "brenk_common/services/chat/go_agent_session_state.h"
#include "tests/brenk_common/providers/chat/session_controller_test_support.h"

using namespace brenk;

namespace {

// Overrides just two methods, so whatever else a test sees from it is the base class's default
// behaviour.
class KeyOnlyAdapter : public ChatDomainAdapter {
 public:
  explicit KeyOnlyAdapter(QString key) : key_(std::move(key)) {}
  QString sessionKey() const override { return key_; }
  ChatSessionParams sessionParams() const override { return {}; }

 private:
  QString key_;
};

TEST(GoAgentSessionStateRecord, AFreshStateAndCopies) {
  const GoAgentSessionState fresh;
  EXPECT_EQ(fresh.phase, GoAgentSessionPhase::idle);
  EXPECT_EQ(fresh.connectionStatus, SseConnectionStatus::disconnected);
  EXPECT_EQ(fresh.currentAgentType, QStringLiteral("build"));
  EXPECT_EQ(fresh.stateVersion, 0);
  EXPECT_TRUE(fresh.messages.isEmpty() && fresh.queuedMessages.isEmpty() && fresh.todos.isEmpty());
  EXPECT_EQ(toString(GoAgentSessionPhase::workerOffline), QStringLiteral("GoAgentSessionPhase.workerOffline"));

  // Giving a new error together with the clear flag is contradictory on purpose: the flag wins and
  // the result has no error.
  GoAgentSessionState::Change both;
  both.error = QStringLiteral("x");
  both.clearError = true;
  EXPECT_FALSE(fresh.copyWith(both).error);
  GoAgentSessionState::Change set;
  set.error = QStringLiteral("x");
  set.isProcessing = true;
  const GoAgentSessionState changed = fresh.copyWith(set);
  EXPECT_EQ(changed.error, QStringLiteral("x"));
  EXPECT_TRUE(changed.isProcessing);
  EXPECT_EQ(changed.copyWith({}).error, QStringLiteral("x"));  // nothing given keeps the value
}

TEST(GoAgentSessionStateRecord, CompactionIsOfferedAboveHalfTheThreshold) {
  struct Case {
    qint64 threshold, input;
    bool offered;
  };
  // The offer starts strictly above half: with a threshold of 1000, 500 is not enough and 501 is.
  // With the odd 1001, 500 lies below half and 501 above. A threshold of 0 never offers, however
  // large the input.
  for (const Case& c : {Case{0, 999999, false}, Case{1000, 500, false}, Case{1000, 501, true}, Case{1001, 501, true},
                        Case{1001, 500, false}}) {
    EXPECT_EQ(GoAgentCompactionMetrics::from(c.threshold, c.input).shouldOfferCompaction, c.offered)
        << c.threshold << " " << c.input;
  }
  EXPECT_EQ(intFromJson(Json(7)), 7);
  // The fraction is cut off towards zero, so -7.9 gives -7 and not -8. Text is not parsed, even
  // when it holds a number.
  EXPECT_EQ(intFromJson(Json(-7.9)), -7);
  EXPECT_EQ(intFromJson(Json("7")), std::nullopt);
}

TEST(ChatMessageRecord, RolesIdsAndJson) {
  // Neither test is the opposite of the other: a role can be neither user nor system, and the
  // empty role is one of these.
  for (const char* role : {"assistant", "tool", ""}) {
    const ChatMessage m{QStringLiteral("1"), QString::fromLatin1(role), QString(), DateTime()};
    EXPECT_FALSE(m.isUser()) << role;
    EXPECT_FALSE(m.isSystem()) << role;
  }
  EXPECT_TRUE((ChatMessage{QString(), QStringLiteral("user"), QString(), DateTime()}).isUser());
  // The last argument makes the time UTC, hence the "Z"; the milliseconds are written out as three
  // digits even when they are zero.
  const ChatMessage m{QStringLiteral("m1"), QStringLiteral("system"), QStringLiteral("hi"),
                      DateTime::fromParts(2026, 1, 2, 3, 4, 5, 0, 0, true)};
  EXPECT_EQ(m.toJson(), (Json{{"id", "m1"}, {"role", "system"}, {"content", "hi"}, {"timestamp", "2026-01-02T03:04:05.000Z"}}));

  // An id is two numbers joined by an underscore. Ids made right after one another have to differ,
  // even if their first parts are equal.
  const QStringList parts = ChatMessageMixin::generateMessageId().split(QLatin1Char('_'));
  ASSERT_EQ(parts.size(), 2);
  EXPECT_GT(parts[0].toLongLong(), 1700000000000LL);
  EXPECT_LT(parts[1].toInt(), 999999);
  EXPECT_NE(ChatMessageMixin::generateMessageId(), ChatMessageMixin::generateMessageId());
}

TEST(ChatAdapterRegistryRecord, TheLastRegisteredAdapterWins) {
  ChatAdapterRegistry registry;
  registry.unregisterAdapter(QStringLiteral("none"));  // nothing to remove
  auto first = std::make_shared<KeyOnlyAdapter>(QStringLiteral("k"));
  // Has the same key as the first adapter but is another object, and shared pointers compare by
  // address, so the lookup shows which of the two is held.
  auto second = std::make_shared<KeyOnlyAdapter>(QStringLiteral("k"));
  registry.registerAdapter(QStringLiteral("k"), first);
  registry.registerAdapter(QStringLiteral("k"), second);
  EXPECT_EQ(registry.lookup(QStringLiteral("k")), second);
  registry.unregisterAdapter(QStringLiteral("k"));
  // The second registration replaced the first instead of covering it, so one removal leaves
  // nothing under the key.
  EXPECT_EQ(registry.lookup(QStringLiteral("k")), nullptr);
}

TEST(ChatAdapterDefaults, AnAdapterWithOnlyAKeyAndParameters) {
  KeyOnlyAdapter adapter(QStringLiteral("k"));
  ProviderContainer container;
  // Without attachments the key is absent altogether; it is not sent as an empty list.
  EXPECT_EQ(adapter.buildMessageMetadata(container, ChatMessageDraft{}), Json::object());
  EXPECT_EQ(adapter.buildMessageMetadata(container, ChatMessageDraft{{QStringLiteral("u1"), QStringLiteral("u2")}}),
            (Json{{"attachment_uids", {"u1", "u2"}}}));
  EXPECT_TRUE(adapter.buildContextChips(nullptr, container).isEmpty());
  EXPECT_FALSE(adapter.pickAndUploadAttachments());
  EXPECT_FALSE(adapter.fingerprint());
  EXPECT_FALSE(adapter.contextSignature());
  EXPECT_EQ(adapter.peerSessions(container), nullptr);
  EXPECT_TRUE(adapter.supportsSpeechInput());
  EXPECT_FALSE(adapter.startsInSpeechMode());
}

// A reply arrives in many small pieces, each a new state. Listeners of the other parts must stay
// quiet through them, or they would do their work again for each piece.
TEST(SelectedValues, AStreamingTokenDoesNotReachWatchersOfTheConversationOrTheQuestion) {
  static const SettableProvider<GoAgentSessionState> source(QStringLiteral("selectSource"),
                                                            [](Ref&) { return GoAgentSessionState{}; });
  // Compares lists by their storage instead of element by element. Qt lists share storage when
  // copied, so a state copy that leaves the messages alone still counts as the same list.
  static const SelectProvider<QList<ChatMessage>, SameListStorage> messages(
      QStringLiteral("selectMessages"), [](Ref& ref) { return ref.watch(source).messages; });
  // Has no comparison of its own, so it uses the default one, which takes equal questions as
  // unchanged.
  static const SelectProvider<std::optional<PendingQuestion>> question(
      QStringLiteral("selectQuestion"), [](Ref& ref) { return ref.watch(source).pendingQuestion; });
  ProviderContainer container;
  QObject context;
  int messageChanges = 0, questionChanges = 0;
  auto a = container.listen(messages, &context, [&](const auto&) { ++messageChanges; }, false);
  auto b = container.listen(question, &context, [&](const auto&) { ++questionChanges; }, false);

  GoAgentSessionState::Change token;
  token.streamingMessage = QStringLiteral("Hel");
  // The source does change here; it is the selected parts that stay equal, and so neither count
  // moves.
  container.set(source, container.read(source).copyWith(token));
  EXPECT_EQ(messageChanges, 0);
  EXPECT_EQ(questionChanges, 0);

  GoAgentSessionState::Change conversation;
  conversation.messages = QList<ChatMessage>{ChatMessage{QStringLiteral("1"), QStringLiteral("user"), QStringLiteral("hi"), DateTime()}};
  container.set(source, container.read(source).copyWith(conversation));
  EXPECT_EQ(messageChanges, 1);
  // An equal list held anew counts as a change: lists compare by identity.
  GoAgentSessionState::Change copied;
  // Keeping the old list alive while the copy is built from its range guarantees separate storage,
  // although the elements are equal.
  const QList<ChatMessage> held = container.read(source).messages;
  copied.messages = QList<ChatMessage>(held.begin(), held.end());
  container.set(source, container.read(source).copyWith(copied));
  EXPECT_EQ(messageChanges, 2);

  GoAgentSessionState::Change asked;
  asked.pendingQuestion = PendingQuestion{QStringLiteral("q"), QStringLiteral("Which room?")};
  container.set(source, container.read(source).copyWith(asked));
  // Sets a new state with an equal question: the count stays at one because questions compare by
  // value, unlike the lists above.
  container.set(source, container.read(source).copyWith(asked));  // the same question again
  EXPECT_EQ(questionChanges, 1);
  EXPECT_EQ(messageChanges, 2);
}

// The derived values over a controller whose state the test drives through its own messages.
class DerivedSessionValuesTest : public agenttest::SessionControllerTest {};

// Listeners are attached before anything happens, so the counts begin with the first message the
// controller adds.
TEST_F(DerivedSessionValuesTest, AValueTellsItsWatchersOnlyWhenItChanges) {
  ProviderContainer& c = *container;
  int messageChanges = 0, statusChanges = 0, metricsChanges = 0;
  QObject context;
  auto messages = c.listen(goAgentMessagesProvider(QStringLiteral("k")), &context, [&](const auto&) { ++messageChanges; });
  auto status = c.listen(goAgentStatusProvider(QStringLiteral("k")), &context, [&](const auto&) { ++statusChanges; });
  auto metrics = c.listen(goAgentCompactionMetricsProvider(QStringLiteral("k")), &context, [&](const auto&) { ++metricsChanges; });
  GoAgentSessionController& controller = c.notifier(goAgentSessionControllerProvider(QStringLiteral("k")));
  // Asking twice with one key gives the very same controller, another key gives another one, so
  // sessions do not share state.
  EXPECT_EQ(&controller, &c.notifier(goAgentSessionControllerProvider(QStringLiteral("k"))));
  EXPECT_NE(&controller, &c.notifier(goAgentSessionControllerProvider(QStringLiteral("other"))));
  EXPECT_EQ(goAgentMessagesProvider(QStringLiteral("k")).name(), QStringLiteral("goAgentMessagesProvider(k)"));

  controller.addSystemMessage(QStringLiteral("one"));
  // A system message changes the conversation and the compaction metrics once each but not the
  // status, which shows that every derived value is compared separately.
  EXPECT_EQ(messageChanges, 1);
  EXPECT_EQ(statusChanges, 0);
  EXPECT_EQ(metricsChanges, 1);
  EXPECT_EQ(c.read(goAgentMessagesProvider(QStringLiteral("k"))).size(), 1);
  // Suggestions load asynchronously, so both the loading and the finished state are accepted; what
  // must not appear is a failure without a value.
  EXPECT_TRUE(c.read(goAgentSuggestionsProvider(QStringLiteral("k"))).isLoading() ||
              c.read(goAgentSuggestionsProvider(QStringLiteral("k"))).hasValue());
}

}  // namespace
