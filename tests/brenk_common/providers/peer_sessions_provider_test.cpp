#include <gtest/gtest.h>

#include "brenk_common/api/exchanges_in_flight.h"
#include "brenk_common/providers/chat/peer_sessions_provider.h"
#include "tests/brenk_common/services/chat/agent_test_support.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::runSync;
using testsupport::waitUntil;
using namespace std::chrono_literals;

namespace {

// Seeds two sessions of assessment "a-1", one of user-1 and one of user-2, and creates the
// notifier last, so that its first listing finds both.
class PeerSessionsTest : public agenttest::AgentTest {
 protected:
  void SetUp() override {
    AgentTest::SetUp();
    storeSession("own", "user-1", "a-1");
    storeSession("peer", "user-2", "a-1");
    standin().store().put("users", "user-2",
                          Json{{"id", "user-2"}, {"firstName", "Ana"}, {"lastName", "Ruiz"}, {"email", "ana@example.com"}});
    giveRole("user-1", "a-1");
    // The refresh delay of 150 ms gathers a burst of events into one listing, and the 100 ms
    // reconnect lets the loss test see the stream return quickly.
    PeerSessionsTimings timings;
    timings.assessmentWatchdog = 5s;
    timings.assessmentReconnect = 100ms;
    timings.refreshDebounce = 150ms;
    notifier = std::make_unique<PeerSessionsNotifier>(
        QStringLiteral("a-1"), [client = http]() -> QCoro::Task<std::shared_ptr<HttpClientWrapper>> { co_return client; },
        timings);
  }
  void TearDown() override {
    // Without this the notifier would live on until the fixture is destroyed, which happens after
    // the base class has torn down.
    notifier.reset();
    AgentTest::TearDown();
  }
  const PeerSessionsState& state() const { return notifier->state(); }
  // The pointer leads into the state's current list, so it must not be kept across a change of
  // that list. The tests therefore look the session up again in each check. It is null for a
  // session not listed.
  const PeerSession* session(const QString& id) const {
    for (const PeerSession& s : state().sessions) {
      if (s.sessionId == id) return &s;
    }
    return nullptr;
  }
  size_t listings() { return standin().requests("GET", "/go-api/agent/sessions/by-assessment/a-1").size(); }
  int streams(const std::string& key) { return standin().openStreamCount(key); }
  std::string assessmentKey() const { return standin::AgentScript::assessmentStreamKey("a-1"); }

  std::unique_ptr<PeerSessionsNotifier> notifier;
};

TEST_F(PeerSessionsTest, ListsTheSessionsAndFollowsTheirStatus) {
  // The stream has to be open as well as the list filled, because an event pushed earlier would
  // have no stream to travel on.
  ASSERT_TRUE(waitUntil([&] { return state().sessions.size() == 2 && streams(assessmentKey()) == 1; }));
  EXPECT_EQ(session(QStringLiteral("peer"))->displayName(), QStringLiteral("Ana Ruiz"));
  EXPECT_FALSE(session(QStringLiteral("peer"))->isActive);

  // A status change of a listed session.
  standin().agent().setStatus("peer", "processing");
  ASSERT_TRUE(waitUntil([&] { return session(QStringLiteral("peer"))->isActive; }));
  EXPECT_EQ(session(QStringLiteral("peer"))->status, SessionStatus::processing);
  // Going idle keeps it marked active until the next listing.
  standin().agent().setStatus("peer", "idle");
  ASSERT_TRUE(waitUntil([&] { return session(QStringLiteral("peer"))->status == SessionStatus::idle; }));
  EXPECT_TRUE(session(QStringLiteral("peer"))->isActive);

  // A snapshot changes the sessions it names and ignores the rest.
  standin().pushEvent(assessmentKey(), "snapshot",
                      R"([{"session_id":"own","status":"waiting"},{"session_id":"ghost","status":"processing"}])");
  ASSERT_TRUE(waitUntil([&] { return session(QStringLiteral("own"))->status == SessionStatus::waiting; }));
  // Waiting marks a session active just as processing does; "own" had not been processing before.
  EXPECT_TRUE(session(QStringLiteral("own"))->isActive);
  // An event name without data is nothing.
  standin().pushEvent(assessmentKey(), "event: snapshot\n\n");

  // Status events of sessions not listed yet: one listing after the burst.
  const size_t before = listings();
  // Storing the session sends no event here, so the notifier learns of it from the status events
  // below.
  storeSession("late", "user-3", "a-1");
  for (int i = 0; i < 3; ++i) {
    standin().pushEvent(assessmentKey(), "peer_status", R"({"session_id":"late","status":"processing"})");
  }
  ASSERT_TRUE(waitUntil([&] { return session(QStringLiteral("late")) != nullptr; }));
  // An event of a listed session after the burst: once it is shown and nothing is under way,
  // any listing the burst asked for has been answered.
  standin().pushEvent(assessmentKey(), "peer_status", R"({"session_id":"late","status":"waiting"})");
  ASSERT_TRUE(waitUntil([&] {
    return session(QStringLiteral("late"))->status == SessionStatus::waiting && brenk::restExchangesInFlight() == 0;
  }));
  // Three events fall within one refresh delay, so the count rises by one and not by three.
  EXPECT_EQ(listings(), before + 1);
  // These are "own", "peer" and "late"; the "ghost" named in the snapshot was not added.
  EXPECT_EQ(state().sessions.size(), 3);
}

TEST_F(PeerSessionsTest, ASelectedActivePeerIsFollowedReadOnlyUntilDeselected) {
  ASSERT_TRUE(waitUntil([&] { return state().sessions.size() == 2; }));
  standin().agent().setStatus("peer", "processing");
  ASSERT_TRUE(waitUntil([&] { return session(QStringLiteral("peer"))->isActive; }));
  const std::string peerKey = standin::AgentScript::sessionStreamKey("peer");

  runSync(notifier->selectPeer(*session(QStringLiteral("peer"))));
  EXPECT_FALSE(state().isLoading);
  EXPECT_EQ(state().selectedPeer->sessionId, QStringLiteral("peer"));
  const auto stateReads = standin().requests("GET", "/go-api/agent/sessions/peer/state");
  ASSERT_FALSE(stateReads.empty());
  EXPECT_EQ(stateReads[0].query, "readonly=true");
  // The selection finishes once the state is read, while the stream connects on its own time, so
  // the connection needs a wait.
  ASSERT_TRUE(waitUntil([&] { return streams(peerKey) == 1 && state().peerConnectionStatus == SseConnectionStatus::connected; }));
  EXPECT_EQ(standin().requests("GET", "/go-api/agent/sessions/peer/stream")[0].query, "readonly=true");

  // The peer's diffs arrive; an older version does not overwrite a newer one.
  standin().agent().pushEvent("peer", "state_changed",
                              Json{{"content", "5"},
                                   {"state_diff",
                                    {{"streaming_text", "Checking the gutter"},
                                     {"status", "processing"},
                                     {"messages", {{{"role", "user"}, {"content", "Gutter?"}}}}}}});
  ASSERT_TRUE(waitUntil([&] { return state().streamingMessage == QStringLiteral("Checking the gutter"); }));
  EXPECT_TRUE(state().isProcessing());
  ASSERT_EQ(state().stateBuffer->messages.size(), 1);
  // The string in "content" is the version of the diff, so this one, 3, is behind the 5 already
  // applied.
  standin().agent().pushEvent("peer", "state_changed",
                              Json{{"content", "3"}, {"state_diff", {{"streaming_text", "old"}}}});
  standin().agent().pushEvent("peer", "state_changed",
                              Json{{"content", "6"}, {"state_diff", {{"streaming_text", ""}, {"status", "idle"}}}});
  ASSERT_TRUE(waitUntil([&] { return state().stateBuffer->version == 6; }));
  // A field the diff names is replaced, even by empty text. "messages" is not named in version 6,
  // so the list from version 5 stays.
  EXPECT_EQ(state().streamingMessage, QString());
  EXPECT_EQ(state().stateBuffer->messages.size(), 1);  // kept from the earlier diff
  EXPECT_FALSE(state().isProcessing());

  runSync(notifier->selectPeer(std::nullopt));
  EXPECT_FALSE(state().selectedPeer);
  EXPECT_FALSE(state().stateBuffer);
  EXPECT_EQ(state().peerConnectionStatus, SseConnectionStatus::disconnected);
  // The state is cleared as soon as the deselection returns, but the service sees the stream close
  // a little later.
  ASSERT_TRUE(waitUntil([&] { return streams(peerKey) == 0; }));

  // An inactive session is read once and not followed.
  standin().agent().setStatus("own", "idle");
  const size_t streamsBefore = standin().requests("GET", "/go-api/agent/sessions/own/stream").size();
  runSync(notifier->selectPeer(*session(QStringLiteral("own"))));
  // A stream that must not open gives nothing to wait for, so the event loop runs for 100 ms to
  // let a wrong request show up.
  testsupport::processEventsFor(100ms);
  EXPECT_EQ(standin().requests("GET", "/go-api/agent/sessions/own/stream").size(), streamsBefore);

  // Selecting the active peer again and then dropping the holder closes both streams.
  runSync(notifier->selectPeer(*session(QStringLiteral("peer"))));
  ASSERT_TRUE(waitUntil([&] { return streams(peerKey) == 1; }));
  // The peer is still selected here, so dropping the notifier alone has to close its stream along
  // with the assessment's.
  notifier.reset();
  ASSERT_TRUE(waitUntil([&] { return streams(peerKey) == 0 && streams(assessmentKey()) == 0; }));
}

TEST_F(PeerSessionsTest, TheAssessmentStreamComesBackAfterALoss) {
  ASSERT_TRUE(waitUntil([&] { return streams(assessmentKey()) == 1 && notifier->isAssessmentStreamConnected(); }));
  standin().closeStreams(assessmentKey());
  // Seeing the loss first matters: otherwise the next wait could be met by the old connection
  // before the notifier noticed it was gone.
  ASSERT_TRUE(waitUntil([&] { return !notifier->isAssessmentStreamConnected(); }));
  ASSERT_TRUE(waitUntil([&] { return notifier->isAssessmentStreamConnected() && streams(assessmentKey()) == 1; }));
  // One request opened the stream and one reopened it, so the loss did not set off repeated
  // attempts.
  EXPECT_EQ(standin().requests("GET", "/go-api/agent/sessions/by-assessment/a-1/stream").size(), 2u);
}

}  // namespace
