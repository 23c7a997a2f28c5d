#include <gtest/gtest.h>

#include "tests/brenk_common/providers/chat/session_controller_test_support.h"
#include "tests/support/fake_clock.h"

using namespace brenk;
using testsupport::runSync;
using testsupport::waitUntil;
using namespace std::chrono_literals;

namespace {

class SessionLifecycleTest : public agenttest::SessionControllerTest {};

TEST_F(SessionLifecycleTest, InitSessionWithoutAnAdapterNamesTheKey) {
  // The registry stays empty for "a-1", so initSession has to fail by itself. The two checks at
  // the end show that it does so before it sends a request and before it leaves the idle phase.
  makeController(false);
  try {
    runSync(controller->initSession());
    FAIL() << "initSession went on without an adapter";
  } catch (const StateError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("GoAgentSessionController: no adapter registered for \"a-1\". "
                                          "Call ChatAdapterRegistry.register() before initSession()."));
  }
  EXPECT_TRUE(standin().requests("POST", "/go-api/agent/sessions").empty());
  EXPECT_EQ(state().phase, GoAgentSessionPhase::idle);
}

TEST_F(SessionLifecycleTest, TwoInitCallsCreateOneSessionWithTheAdaptersParametersAndReachReady) {
  makeController();
  QList<GoAgentSessionPhase> phases;
  // The signal also comes for changes that leave the phase alone, so a phase is recorded only when
  // it differs from the last one. The connection is made before the first call, and the list
  // expected below begins with idle: a change is signalled before the phase first moves.
  QObject::connect(controller.get(), &ControllerObject::stateChanged, [&] {
    if (phases.isEmpty() || phases.last() != state().phase) phases.append(state().phase);
  });
  bool secondDone = false;
  // A QCoro task starts running when it is called, not when it is awaited. The first creation is
  // therefore under way when the second call is made.
  auto first = controller->initSession();
  // The controller and the flag are parameters, not captures. Parameters are copied into the
  // coroutine's frame, while captures would be gone with the temporary lambda at the first
  // suspension.
  spawn([](GoAgentSessionController* c, bool* done) -> QCoro::Task<> {
    co_await c->initSession();
    *done = true;
  }(controller.get(), &secondDone));
  runSync(std::move(first));
  ASSERT_TRUE(waitUntil([&] { return secondDone && state().phase == GoAgentSessionPhase::ready; }));

  const auto creations = standin().requests("POST", "/go-api/agent/sessions");
  ASSERT_EQ(creations.size(), 1u);
  const Json body = Json::parse(creations[0].body);
  EXPECT_EQ(body, (Json{{"agent_type", "build"}, {"assessment_uid", "a-1"}, {"assessment_category", "damage"}}));
  // The log line shows that the second call took the waiting path. One creation alone could also
  // mean that it came after the first had finished.
  EXPECT_EQ(logged("initSession: Waiting for in-progress session creation...").size(), 1u);
  // Only the first five phases are compared; what follows ready is left open.
  EXPECT_EQ(phases.mid(0, 5), (QList<GoAgentSessionPhase>{GoAgentSessionPhase::idle, GoAgentSessionPhase::creatingSession,
                                                          GoAgentSessionPhase::sessionCreated,
                                                          GoAgentSessionPhase::connectingStream,
                                                          GoAgentSessionPhase::ready}));
  EXPECT_TRUE(state().isConnected);
  EXPECT_FALSE(state().isProcessing);
  EXPECT_EQ(standin().openStreamCount(streamKey()), 1);

  // Joining a connected session again sends nothing of its own. The first join's state snapshot
  // is fetched after the stream connects, so it is waited for; the worker-status poll runs on its
  // real 40-ms timer meanwhile and may ask for the session, so its requests are not counted.
  ASSERT_TRUE(waitUntil([&] { return state().stateLoaded; }));
  const std::string sessionPath = "/go-api/agent/sessions/" + sessionId();
  // Counts the requests except the poll's own GET of the session. The whole path is compared, so a
  // GET of sessionPath + "/stream" would still count as one.
  auto othersThanThePoll = [&] {
    size_t count = 0;
    for (const auto& request : standin().requests()) count += !(request.method == "GET" && request.path == sessionPath);
    return count;
  };
  const size_t before = othersThanThePoll();
  runSync(controller->initSession());
  std::string sent;
  // The list of requests is printed only if the counts differ, to show which one was added.
  for (const auto& request : standin().requests()) sent += request.method + " " + request.path + "\n";
  EXPECT_EQ(othersThanThePoll(), before) << sent;
}

// The worker poll on a clock only the test moves.
class WorkerPollTest : public SessionLifecycleTest {
 protected:
  // The base keeps a plain pointer to the clock, and timings() passes it on when the controller is
  // built. It must therefore be set before makeController().
  void SetUp() override {
    fakeClock = std::make_shared<testsupport::FakeClock>();
    clock = fakeClock.get();
    SessionLifecycleTest::SetUp();
  }
  // Moves the clock to the next poll and waits until the poll's answer is applied.
  void poll() {
    const size_t before = sessionRequests("GET", "").size();
    bool applied = false;
    const auto connection = QObject::connect(controller.get(), &ControllerObject::stateChanged, [&] {
      if (sessionRequests("GET", "").size() > before) applied = true;
    });
    // The clock moves by exactly one poll interval, 40 ms in the fixture's timings, and the ticker
    // is then run by hand. The exact count at the end proves that one step makes one request.
    fakeClock->advanceMilliseconds(timings().workerStatusPoll.count());
    ASSERT_TRUE(controller->workerStatusTicker().runIfDue());
    EXPECT_TRUE(waitUntil([&] { return applied; }));
    QObject::disconnect(connection);
    EXPECT_EQ(sessionRequests("GET", "").size(), before + 1);
  }
  std::shared_ptr<testsupport::FakeClock> fakeClock;
};

TEST_F(WorkerPollTest, ASessionThatNeedsItsOwnWorkerShowsWorkerOfflineAfterTheFifthPoll) {
  // Both fields matter: without a worker the session stops at streamConnected, and the policy
  // decides whether it may later turn to workerOffline.
  scriptSessionCreation(Json{{"worker_connected", false}, {"dispatch_policy", "byo_required"}});
  makeController();
  runSync(controller->initSession());
  // The stream's snapshot is in first, so the only change a poll waits for is its own answer.
  ASSERT_TRUE(waitUntil([&] { return state().phase == GoAgentSessionPhase::streamConnected && state().stateLoaded; }));
  EXPECT_FALSE(state().workerConnected);
  ASSERT_TRUE(controller->workerStatusTicker().isActive());
  // Four polls, 160 ms on the fake clock, change nothing; the fifth, at 200 ms, is the first that
  // shows workerOffline.
  for (int i = 1; i <= 4; ++i) {
    poll();
    EXPECT_EQ(state().phase, GoAgentSessionPhase::streamConnected) << "after poll " << i;
  }
  poll();
  EXPECT_EQ(state().phase, GoAgentSessionPhase::workerOffline);
  EXPECT_GE(sessionRequests("GET", "").size(), 5u);
  // The poll must outlive the offline phase, since the arrival of a worker is picked up by a later
  // poll.
  EXPECT_TRUE(controller->workerStatusTicker().isActive());

  // The worker comes: the next poll makes the session ready and ends the poll.
  standin().agent().setWorkerConnected(sessionId(), true);
  poll();
  EXPECT_EQ(state().phase, GoAgentSessionPhase::ready);
  EXPECT_TRUE(state().workerConnected);
  EXPECT_FALSE(controller->workerStatusTicker().isActive());
}

TEST_F(WorkerPollTest, AnyOtherPolicyStaysStreamConnectedWhileThePollGoesOn) {
  // No dispatch_policy is given here. Six polls go one past the fifth, at which the policy of the
  // test above turns the session offline.
  scriptSessionCreation(Json{{"worker_connected", false}});
  makeController();
  runSync(controller->initSession());
  ASSERT_TRUE(waitUntil([&] { return state().phase == GoAgentSessionPhase::streamConnected && state().stateLoaded; }));
  for (int i = 1; i <= 6; ++i) {
    poll();
    EXPECT_EQ(state().phase, GoAgentSessionPhase::streamConnected) << "after poll " << i;
  }
  EXPECT_GE(sessionRequests("GET", "").size(), 6u);
  EXPECT_TRUE(controller->workerStatusTicker().isActive());
}

TEST_F(SessionLifecycleTest, AStreamAnswered404CreatesOneNewSessionWithTheOldSkill) {
  scriptSessionCreation(Json{{"skill", "tender-assessment"}});
  // Scripted ids count up from 1, so the fault hits the first session's stream only. The
  // replacement is "scripted-2", and its stream connects.
  standin().injectStatus("GET", "/go-api/agent/sessions/scripted-1/stream", 404, "gone");
  makeController();
  runSync(controller->initSession());
  ASSERT_TRUE(waitUntil([&] { return state().phase == GoAgentSessionPhase::ready; }));

  const auto creations = standin().requests("POST", "/go-api/agent/sessions");
  ASSERT_EQ(creations.size(), 2u);
  // The adapter's parameters hold no skill, so the one in the second request can only come from
  // the reply to the first creation.
  EXPECT_FALSE(Json::parse(creations[0].body).contains("skill"));
  const Json recreate = Json::parse(creations[1].body);
  EXPECT_EQ(recreate.value("skill", ""), "tender-assessment");
  EXPECT_EQ(recreate.value("assessment_uid", ""), "a-1");
  EXPECT_FALSE(recreate.contains("event_uid"));
  EXPECT_EQ(state().session->sessionId, QStringLiteral("scripted-2"));
  EXPECT_EQ(logged("Session recreated successfully").size(), 1u);
}

TEST_F(SessionLifecycleTest, AFailedCreationRecordsTheErrorAndLetsAWaitingCallTryAgain) {
  // The closing 1 limits the fault to one request, which lets the second initSession below
  // succeed.
  standin().injectStatus("POST", "/go-api/agent/sessions", 500, "down", 1);
  makeController();
  EXPECT_THROW(runSync(controller->initSession()), ApiException);
  EXPECT_FALSE(state().isProcessing);
  ASSERT_TRUE(state().error);
  EXPECT_TRUE(state().error->contains(QStringLiteral("down"))) << state().error->toStdString();
  // The phase stays at creatingSession after the failure, so the phase alone does not tell that a
  // creation is running; isProcessing is already false.
  EXPECT_EQ(state().phase, GoAgentSessionPhase::creatingSession);
  EXPECT_EQ(logged("Failed to initialize session").size(), 1u);

  // The failed creation must not be left behind as one in progress, or this call would wait for it
  // and never send its own request.
  runSync(controller->initSession());
  ASSERT_TRUE(waitUntil([&] { return state().phase == GoAgentSessionPhase::ready; }));
  EXPECT_FALSE(state().error);
}

TEST_F(SessionLifecycleTest, ADroppedStreamComesBackAndReconnectNeedsASession) {
  makeController();
  // Without a session there is nothing to connect to, and the call fails with a StateError instead
  // of creating one.
  EXPECT_THROW(runSync(controller->reconnect()), StateError);
  runSync(controller->initSession());
  ASSERT_TRUE(waitUntil([&] { return state().phase == GoAgentSessionPhase::ready; }));
  QList<GoAgentSessionPhase> phases;
  QObject::connect(controller.get(), &ControllerObject::stateChanged, [&] {
    if (phases.isEmpty() || phases.last() != state().phase) phases.append(state().phase);
  });
  standin().closeStreams(streamKey());
  // Just after the streams are closed the phase may still read ready. The recorded reconnecting
  // phase proves that the drop was noticed, so that ready then means the new stream.
  ASSERT_TRUE(waitUntil([&] { return phases.contains(GoAgentSessionPhase::reconnecting) && state().phase == GoAgentSessionPhase::ready; }));
  EXPECT_EQ(standin().openStreamCount(streamKey()), 1);
  // What the conversation held stays through the reconnect.
  EXPECT_EQ(standin().requests("POST", "/go-api/agent/sessions").size(), 1u);

  // A reconnect asked for by hand re-uses the session.
  runSync(controller->reconnect());
  ASSERT_TRUE(waitUntil([&] { return state().phase == GoAgentSessionPhase::ready; }));
  EXPECT_EQ(standin().requests("POST", "/go-api/agent/sessions").size(), 1u);
}

}  // namespace
