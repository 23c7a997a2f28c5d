#include <gtest/gtest.h>

#include <vector>

#include "brenk_common/services/chat/go_agent_rest_service.h"
#include "brenk_common/services/chat/go_agent_sse_service.h"
#include "tests/brenk_common/services/chat/agent_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::runSync;
using testsupport::waitUntil;
using T = GoAgentEventType;
using S = SseConnectionStatus;
using namespace std::chrono_literals;

namespace {

// Short times keep the tests quick, but their order matters: the 150 ms flush must come well
// before the 600 ms silence limit, or a half event would be lost with the stream instead of being
// delivered.
GoAgentSseTimings scaledTimings() {
  GoAgentSseTimings timings;
  timings.heartbeatTimeout = 600ms;
  timings.incompleteEventFlush = 150ms;
  timings.reconnectBase = 40ms;
  timings.reconnectMax = 160ms;
  return timings;
}

// Everything one stream client published.
struct Recorder {
  std::vector<GoAgentEvent> events;
  std::vector<S> statuses;
  std::vector<qint64> delays;

  // The lambdas keep a pointer to this recorder and are not disconnected by it, so the recorder
  // has to outlive any signal the service may still send.
  explicit Recorder(GoAgentSseService& sse) {
    QObject::connect(&sse, &GoAgentSseService::eventReceived, [this](const GoAgentEvent& e) { events.push_back(e); });
    QObject::connect(&sse, &GoAgentSseService::statusChanged, [this](S s) { statuses.push_back(s); });
    QObject::connect(&sse, &GoAgentSseService::reconnectScheduled,
                     [this](std::chrono::milliseconds d) { delays.push_back(d.count()); });
  }
  int count(T type) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [type](const GoAgentEvent& e) { return e.type == type; }));
  }
  std::vector<T> types() const {
    std::vector<T> out;
    for (const auto& e : events) out.push_back(e.type);
    return out;
  }
};

// Gives each test a stored session s1, a stream client with the short timings and a recorder
// attached before anything connects, so the first status change is captured too.
class GoAgentSseServiceTest : public agenttest::AgentTest {
 protected:
  void SetUp() override {
    AgentTest::SetUp();
    storeSession("s1");
    rest = std::make_unique<GoAgentRestService>(http);
    sse = std::make_unique<GoAgentSseService>(http, scaledTimings());
    recorder = std::make_unique<Recorder>(*sse);
  }
  void TearDown() override {
    // The stream client goes first: a signal sent while it shuts down would otherwise reach a
    // recorder that no longer exists.
    sse.reset();
    recorder.reset();
    rest.reset();
    AgentTest::TearDown();
  }
  std::vector<standin::RecordedRequest> streamRequests() {
    return standin().requests("GET", "/go-api/agent/sessions/s1/stream");
  }
  // Waits for the first attempt and throws if that attempt is refused. The client may go on
  // reconnecting by itself afterwards.
  void connect() { runSync(sse->connect(rest->getStreamUrl(QStringLiteral("s1")))); }
  std::string key() const { return standin::AgentScript::sessionStreamKey("s1"); }

  std::unique_ptr<GoAgentRestService> rest;
  std::unique_ptr<GoAgentSseService> sse;
  std::unique_ptr<Recorder> recorder;
};

TEST_F(GoAgentSseServiceTest, AScriptedTurnArrivesInOrderAndALossReplaysOnlyLaterEvents) {
  // Only the losses the test makes: the watchdog and the flush of a half event keep their own
  // lengths, so a loaded machine's pause neither drops the stream nor flushes the half event.
  GoAgentSseTimings timings = scaledTimings();
  timings.heartbeatTimeout = GoAgentSseTimings{}.heartbeatTimeout;
  timings.incompleteEventFlush = GoAgentSseTimings{}.incompleteEventFlush;
  // A recorder is tied to one service, so replacing the service means making a new recorder as
  // well.
  recorder.reset();
  sse = std::make_unique<GoAgentSseService>(http, timings);
  recorder = std::make_unique<Recorder>(*sse);
  connect();
  ASSERT_TRUE(waitUntil([&] { return recorder->count(T::connected) == 1; }));
  EXPECT_EQ(recorder->statuses, (std::vector<S>{S::connecting, S::connected}));
  // Nothing has been received yet, so the first request has no position to resume from.
  EXPECT_FALSE(streamRequests()[0].hasHeader("Last-Event-ID"));

  runSync(rest->sendMessage(QStringLiteral("s1"), QStringLiteral("Is the roof covered?"), AgentType::build));
  // A turn has two status changes, one when it starts and one when it returns to idle, so the
  // second marks its end. On failure the received event names are printed.
  ASSERT_TRUE(waitUntil([&] { return recorder->count(T::statusChanged) == 2; })) << [&] {
    std::string names;
    for (const auto& e : recorder->events) names += toString(e.type).toStdString() + " ";
    return names;
  }();
  const std::vector<T> turn = recorder->types();
  // The first state change carries the conversation with the user's message.
  const std::vector<T> expected = {T::connected,    T::userMessage,  T::statusChanged, T::stateChanged,
                                   T::thinking,     T::toolCall,     T::toolResult,    T::stateChanged,
                                   T::stateChanged, T::stateChanged, T::stateChanged,  T::stateChanged,
                                   T::complete,     T::suggestions,  T::statusChanged};
  EXPECT_EQ(turn, expected);
  EXPECT_EQ(recorder->events.back().newStatus, QStringLiteral("idle"));
  // Index 5 is the toolCall entry in the expected list above, which has just been compared.
  EXPECT_EQ(recorder->events[5].toolCall->name, QStringLiteral("search_knowledge"));
  // The position from which the server must replay, taken before anything is broken.
  const qint64 seen = sse->lastEventId();
  EXPECT_EQ(seen, recorder->events.back().eventId);
  EXPECT_GT(seen, 0);

  // Half an event, then the connection drops twice: the next stream's events are whole.
  // The stand-in writes what a stream was sent before it closes it, so the half event reaches
  // the client ahead of the loss.
  standin().agent().pushRaw("s1", "event: token\ndata: {\"content\":");
  ASSERT_TRUE(waitUntil([&] { return sse->isConnected(); }));
  // Set before the stream is closed, so that the first reconnect meets it. The sequence is: stream
  // one is closed, request two is dropped, request three opens and receives the replay.
  standin().injectFault(standin::FaultKind::Drop, "GET", "/go-api/agent/sessions/s1/stream");
  standin().closeStreams(key());
  ASSERT_TRUE(waitUntil([&] { return streamRequests().size() == 2u; }));
  // Events while no stream is open are kept for the replay.
  standin().agent().pushEvent("s1", "token", Json{{"content", "after"}});
  standin().agent().pushEvent("s1", "complete", Json{{"finish_reason", "stop"}});
  ASSERT_TRUE(waitUntil([&] { return recorder->count(T::complete) == 2; }));

  const auto requests = streamRequests();
  ASSERT_GE(requests.size(), 3u);
  // The half event carried no id, so the position has not moved and every later request must name
  // the same last event.
  for (size_t i = 1; i < requests.size(); ++i) EXPECT_EQ(requests[i].header("Last-Event-ID"), std::to_string(seen));
  // The dropped stream was a stream error: reported in the chat's words, then reconnecting.
  EXPECT_GE(recorder->count(T::error), 1);
  // One for the first stream and one for the one that finally opened; the dropped attempt must not
  // announce itself as connected.
  EXPECT_EQ(recorder->count(T::connected), 2);
  std::vector<qint64> replayed;
  for (const auto& e : recorder->events) {
    if (e.eventId > seen) replayed.push_back(e.eventId);
  }
  // The two events pushed during the gap take the next two ids. An older id sent again, a
  // duplicate or a wrong order would change this list.
  EXPECT_EQ(replayed, (std::vector<qint64>{seen + 1, seen + 2}));
  // Only the replayed token counts. The half token from the lost stream must be neither delivered
  // nor joined to the next stream's text.
  EXPECT_EQ(recorder->count(T::token), 1);
  EXPECT_NE(std::find(recorder->statuses.begin(), recorder->statuses.end(), S::reconnecting), recorder->statuses.end());
  EXPECT_EQ(recorder->statuses.back(), S::connected);
}

// The pushed event has a complete data line but lacks the blank line that ends an event in this
// format, so only the flush timer can deliver it.
TEST_F(GoAgentSseServiceTest, SilenceIsALossAndAnIncompleteEventIsFlushed) {
  connect();
  standin().agent().pushRaw("s1", "event: token\ndata: {\"content\":\"late\"}\n");
  ASSERT_TRUE(waitUntil([&] { return recorder->count(T::token) == 1; }));
  // The wording says 5s whatever the timings are; the flush in this test is set to 150 ms.
  EXPECT_EQ(logged("SSE incomplete event after 5s, flushing best-effort").size(), 1u);

  // Nothing more is sent after the half event, so the 600 ms limit passes and the client opens a
  // second stream.
  ASSERT_TRUE(waitUntil([&] { return streamRequests().size() == 2u; }, 3s));
  EXPECT_EQ(logged("SSE heartbeat timeout").size(), 1u);
  ASSERT_TRUE(waitUntil([&] { return sse->isConnected(); }));

  // Heartbeats keep a quiet stream alive: ten of them span more than the silence it allows.
  standin().agent().setHeartbeatInterval(100ms);
  // Ten heartbeats at 100 ms take about a second, beyond the 600 ms limit, so each one must
  // restart the watchdog.
  ASSERT_TRUE(waitUntil([&] { return recorder->count(T::heartbeat) >= 10; }));
  EXPECT_EQ(streamRequests().size(), 2u);
  EXPECT_EQ(logged("SSE heartbeat timeout").size(), 1u);
}

TEST_F(GoAgentSseServiceTest, ARefusedTokenIsRetriedAtOnceWithANewOne) {
  // The cached and refreshed tokens differ in content, so comparing the two Authorization headers
  // shows whether a new one was fetched.
  sources[0]->cached = {signedToken(3600, "user-1")};
  sources[0]->refreshed = {signedToken(3000, "user-1", "refreshed")};
  standin().injectStatus("GET", "/go-api/agent/sessions/s1/stream", 401);
  // The caller gets the exception for the first attempt even though the client is already retrying
  // and soon connects.
  EXPECT_THROW(connect(), SseAuthenticationException);
  ASSERT_TRUE(waitUntil([&] { return sse->isConnected(); }));
  const auto requests = streamRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].header("Authorization"), requests[1].header("Authorization"));
  EXPECT_TRUE(recorder->delays.empty());  // at once, not scheduled
  // The retry is announced as reconnecting; connecting appears only for the first attempt.
  EXPECT_EQ(recorder->statuses, (std::vector<S>{S::connecting, S::reconnecting, S::connected}));

  // Two refusals in a row: the second waits for the scheduled delay.
  sse->disconnect();
  standin().injectStatus("GET", "/go-api/agent/sessions/s1/stream", 403, {}, 2);
  EXPECT_THROW(connect(), SseAuthenticationException);
  ASSERT_TRUE(waitUntil([&] { return sse->isConnected(); }));
  // Two requests from the first part, then two refusals and one success, make five.
  EXPECT_EQ(streamRequests().size(), 5u);
  // The first refusal is again retried at once and only the second is scheduled, so one delay is
  // recorded.
  EXPECT_EQ(recorder->delays.size(), 1u);
}

TEST_F(GoAgentSseServiceTest, ACloseEventEndsTheStreamForGood) {
  connect();
  standin().agent().pushEvent("s1", "close", Json::object());
  ASSERT_TRUE(waitUntil([&] { return recorder->count(T::close) == 1; }));
  standin().closeStreams(key());
  ASSERT_TRUE(waitUntil([&] { return recorder->statuses.back() == S::disconnected; }));
  // A first reconnect would be due after 40 to 50 ms, so 300 ms is long enough for a wrong one to
  // show.
  testsupport::processEventsFor(300ms);
  EXPECT_TRUE(recorder->delays.empty());
  EXPECT_EQ(streamRequests().size(), 1u);
  EXPECT_EQ(recorder->statuses.back(), S::disconnected);
}

TEST_F(GoAgentSseServiceTest, FailedAttemptsWaitLongerUpToTheCap) {
  // Six refusals cover the first attempt and five retries. Each schedules a delay, and the seventh
  // request opens the stream.
  standin().injectStatus("GET", "/go-api/agent/sessions/s1/stream", 500, {}, 6);
  try {
    connect();
    ADD_FAILURE() << "a refused stream opened";
  } catch (const Error& e) {
    EXPECT_EQ(e.toString(), QStringLiteral("Exception: SSE connection failed with status 500"));
  }
  ASSERT_TRUE(waitUntil([&] { return sse->isConnected(); }, 5s));
  // The base doubles from 40 ms and is held at the 160 ms maximum from the third delay on.
  const qint64 bases[] = {40, 80, 160, 160, 160, 160};
  ASSERT_EQ(recorder->delays.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_GE(recorder->delays[i], bases[i]);
    // The jitter adds at most a quarter of the base, so the first delay lies between 40 and 50 ms.
    // The extra 1 makes the upper limit itself allowed.
    EXPECT_LT(recorder->delays[i], bases[i] + bases[i] / 4 + 1);
  }
  // A successful connection resets the count, so the next loss starts again from the shortest
  // delay.
  EXPECT_EQ(sse->reconnectAttempts(), 0);
}

// The jitter comes from the millisecond part of the injected clock, so with a fake clock the
// delays are exact. No request is made, which is why an empty token function is enough.
TEST(GoAgentSseDelays, BasesDoubleToThirtySecondsPlusAJitterFromTheClock) {
  auto clock = std::make_shared<testsupport::FakeClock>(brenk::DateTime::fromParts(2026, 1, 1, 9, 0, 0, 0));
  auto http = std::make_shared<HttpClientWrapper>(TokenFunction{});
  GoAgentSseService sse(http, {}, clock);
  const qint64 bases[] = {2000, 4000, 8000, 16000, 30000, 30000};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(sse.reconnectDelay(n).count(), bases[n]) << n;
  // A very high attempt number must stay at the cap and not overflow through repeated doubling.
  EXPECT_EQ(sse.reconnectDelay(99).count(), 30000);
  clock->set(brenk::DateTime::fromParts(2026, 1, 1, 9, 0, 0, 999));
  for (int n = 0; n < 6; ++n) {
    // For n = 0 the jitter is 2000 * 0.25 * 0.999 = 499.5, cut to 499, which gives 2499 ms.
    EXPECT_EQ(sse.reconnectDelay(n).count(), bases[n] + static_cast<qint64>(bases[n] * 0.25 * 0.999)) << n;
  }
  clock->set(brenk::DateTime::fromParts(2026, 1, 1, 9, 0, 0, 500));
  // Halfway through the second the jitter is half of a quarter: 30000 + 3750 = 33750 ms. The cap
  // limits the base, not the sum.
  EXPECT_EQ(sse.reconnectDelay(5).count(), 33750);
}

}  // namespace
