#include <gtest/gtest.h>

#include "brenk_common/services/chat/error_message_formatter.h"
#include "tests/brenk_common/providers/chat/session_controller_test_support.h"
#include "tests/support/fake_clock.h"

using namespace brenk;
using testsupport::runSync;
using testsupport::waitUntil;
using namespace std::chrono_literals;

namespace {

class SessionOperationsTest : public agenttest::SessionControllerTest {
 protected:
  // The session is ready before a test body runs. The tests rely on this when they build request
  // paths from sessionId(), which reads the session without checking that there is one.
  void SetUp() override {
    SessionControllerTest::SetUp();
    startReadySession();
  }
  // A turn that stays busy until the test lets it end.
  void enqueueLongTurn() {
    // The thinking event makes the agent busy, and the 1500 ms belong to the complete event. The
    // turn ends by itself after that time, so checks that need a busy agent have to fit into it.
    standin::AgentTurn turn;
    turn.push_back({"thinking", Json::object()});
    turn.push_back({"complete", Json{{"finish_reason", "stop"}}, 1500ms});
    standin().agent().enqueueTurn(turn);
  }
};

TEST_F(SessionOperationsTest, ASendWhileTheAgentWorksIsQueuedOnce) {
  enqueueLongTurn();
  runSync(controller->sendMessage(QStringLiteral("first")));
  // The second send must meet a busy agent. Without this wait it could go out before the thinking
  // event has arrived.
  ASSERT_TRUE(waitUntil([&] { return state().agentStatus == AgentStatus::reasoning; }));
  runSync(controller->sendMessage(QStringLiteral("second")));
  EXPECT_TRUE(state().isProcessing);
  EXPECT_EQ(state().agentStatus, AgentStatus::reasoning);  // left as it was
  ASSERT_EQ(state().queuedMessages.size(), 1);
  EXPECT_EQ(state().queuedMessages[0].content, QStringLiteral("second"));
  // Positions in the queue count from 1, while the list is indexed from 0.
  EXPECT_EQ(state().queuedMessages[0].position, 1);
  // The "message_queued" event of the same id, before or after the reply, adds nothing.
  testsupport::processEventsFor(200ms);
  EXPECT_EQ(state().queuedMessages.size(), 1);
}

TEST_F(SessionOperationsTest, AttachmentsReachTheAdapterUnlessTheCallerGivesMetadata) {
  runSync(controller->sendMessage(QStringLiteral("with files"),
                                  {ChatAttachment{QStringLiteral("u1"), QStringLiteral("a.jpg"), true},
                                   ChatAttachment{QStringLiteral("u2"), QStringLiteral("b.pdf"), false}}));
  // The first turn has to end, or the second message would be queued behind it.
  ASSERT_TRUE(waitUntil([&] { return !state().isProcessing; }));
  runSync(controller->sendMessage(QStringLiteral("own"), {ChatAttachment{QStringLiteral("u3"), QStringLiteral("c"), false}},
                                  Json{{"rate_extraction_path", "rate-book"}}));
  // Only the first send asked the adapter for metadata. The second brought its own, which replaces
  // the adapter's instead of being merged: "u3" appears neither in the drafts nor in the request.
  ASSERT_EQ(adapter->drafts.size(), 1);
  EXPECT_EQ(adapter->drafts[0], (QStringList{"u1", "u2"}));
  const auto sent = sessionRequests("POST", "/messages");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(Json::parse(sent[0].body)["metadata"], (Json{{"attachment_uids", {"u1", "u2"}}}));
  EXPECT_EQ(Json::parse(sent[1].body)["metadata"], (Json{{"rate_extraction_path", "rate-book"}}));
}

TEST_F(SessionOperationsTest, AFailedSendAddsTheFormattedSentenceAndRethrows) {
  standin().injectStatus("POST", "/go-api/agent/sessions/" + sessionId() + "/messages", 500, "boom");
  EXPECT_THROW(runSync(controller->sendMessage(QStringLiteral("hello"))), ApiException);
  EXPECT_FALSE(state().isProcessing);
  ASSERT_TRUE(state().error);
  ASSERT_FALSE(state().messages.isEmpty());
  EXPECT_TRUE(state().messages.last().isSystem());
  // The failure is kept twice: state().error holds the text the formatter takes, and the system
  // message in the chat holds the sentence it makes of it.
  EXPECT_EQ(state().messages.last().content, ErrorMessageFormatter::format(*state().error));
  EXPECT_EQ(logged("Failed to send message").size(), 1u);
}

TEST_F(SessionOperationsTest, ASendAfterTheStreamDroppedReconnectsFirst) {
  // The stream drops and refuses to come back: the send tries to reconnect and fails without
  // sending.
  standin().injectStatus("GET", "/go-api/agent/sessions/" + sessionId() + "/stream", 503, "", -1);
  standin().closeStreams(streamKey());
  ASSERT_TRUE(waitUntil([&] { return !state().isConnected; }));
  // Losing the stream does not clear the worker flag; only isConnected tells of the drop.
  EXPECT_TRUE(state().workerConnected);
  try {
    runSync(controller->sendMessage(QStringLiteral("hello")));
    FAIL() << "sent without a stream";
  } catch (const std::exception& e) {
    // The error that reaches the caller is the stream's 503, not one of the message request, which
    // was never made.
    EXPECT_TRUE(errorText(e).contains(QStringLiteral("503"))) << errorText(e).toStdString();
  }
  EXPECT_TRUE(sessionRequests("POST", "/messages").empty());
  EXPECT_FALSE(logged("SSE disconnected, attempting reconnect before send...").empty());
  standin().clearFaults();
  // Once the fault is gone the stream returns without a call from the test. The longer limit
  // leaves room for the pauses between attempts.
  ASSERT_TRUE(waitUntil([&] { return state().isConnected; }, 5s));
  runSync(controller->sendMessage(QStringLiteral("hello")));
  // One request in all: the message of the failed send was not kept and sent later.
  EXPECT_EQ(sessionRequests("POST", "/messages").size(), 1u);
}

TEST_F(SessionOperationsTest, CompactionOutcomes) {
  struct Case {
    const char* name;
    int status;
    Json reply;
    bool success;
    QString message;
    bool systemMessage;
  };
  // The table pairs a reply with the result it must give. Missing data reads like "compacted":
  // false, and a message from the service takes the place of the built-in text. Only a true
  // boolean counts as success, so "yes" is a refusal. The token count 1200.7 has a fraction, which
  // must not make the reply fail.
  const Case cases[] = {
      {"compacted", 200, {{"success", true}, {"data", {{"compacted", true}, {"llm_input_tokens", 1200.7}}}}, true,
       QStringLiteral("Chat compacted."), true},
      {"not needed", 200, {{"success", true}, {"data", {{"compacted", false}}}}, true, QStringLiteral("No compaction was needed."), true},
      {"no data", 200, {{"success", true}}, true, QStringLiteral("No compaction was needed."), true},
      {"own message", 200, {{"success", true}, {"message", "Done."}}, true, QStringLiteral("Done."), true},
      {"refused", 200, {{"success", false}}, false, QStringLiteral("Compaction failed"), false},
      {"refused with text", 200, {{"success", "yes"}, {"message", "Busy"}}, false, QStringLiteral("Busy"), false},
  };
  const std::string path = "/go-api/agent/sessions/" + sessionId() + "/command";
  for (const Case& c : cases) {
    // The handler takes copies of the reply and the status, so it does not depend on the loop's
    // variable when the request comes.
    standin().overrideRoute("POST", path, [reply = c.reply, status = c.status](const auto&, auto& res, const auto&) {
      standin::StandinServer::sendJson(res, status, reply);
    });
    // A refusal must leave the conversation as long as it was and put its text into state().error;
    // the other outcomes end with a system message.
    const int before = state().messages.size();
    const GoAgentCompactionResult result = runSync(controller->compactSession());
    EXPECT_EQ(result.success, c.success) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name;
    if (c.systemMessage) {
      ASSERT_FALSE(state().messages.isEmpty()) << c.name;
      EXPECT_EQ(state().messages.last().content, c.message) << c.name;
    } else {
      EXPECT_EQ(state().messages.size(), before) << c.name;
      EXPECT_EQ(state().error, c.message) << c.name;
    }
  }
  // The override is removed first, so the injected 500 alone decides the answer.
  standin().clearOverrides();
  standin().injectStatus("POST", path, 500, "down");
  // A failed request does not throw here, unlike in sendMessage. It comes back as a result with
  // success false and a prefixed text.
  const GoAgentCompactionResult failed = runSync(controller->compactSession());
  EXPECT_FALSE(failed.success);
  EXPECT_TRUE(failed.message.startsWith(QStringLiteral("Failed to compact: "))) << failed.message.toStdString();
}

TEST_F(SessionOperationsTest, CancelWhileIdleSendsNothingAndWhileBusyEndsTheTurn) {
  // With no turn running there is nothing to cancel, and the call returns without a request.
  runSync(controller->cancelAgent());
  EXPECT_TRUE(sessionRequests("POST", "/command").empty());

  enqueueLongTurn();
  runSync(controller->sendMessage(QStringLiteral("work")));
  ASSERT_TRUE(waitUntil([&] { return state().agentStatus == AgentStatus::reasoning; }));
  runSync(controller->cancelAgent());
  const auto commands = sessionRequests("POST", "/command");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(Json::parse(commands[0].body), (Json{{"command", "cancel"}}));
  // This holds as soon as cancelAgent returns, with no wait for the complete event, which the
  // script holds back for 1500 ms.
  EXPECT_FALSE(state().isProcessing);
}

TEST_F(SessionOperationsTest, ClearEmptiesTheConversationAlsoWhenTheServiceRefuses) {
  runSync(controller->sendMessage(QStringLiteral("hello")));
  // The sent message and its reply make two, so there is a conversation to clear when the command
  // is refused.
  ASSERT_TRUE(waitUntil([&] { return state().messages.size() == 2 && !state().isProcessing; }));
  standin().injectStatus("POST", "/go-api/agent/sessions/" + sessionId() + "/command", 500, "no");
  runSync(controller->clearSession());
  // The local conversation goes although the service answered 500, and the call does not throw;
  // the refusal is only logged. The version returns to 0 and stateLoaded to false, while the
  // session itself is kept for further use.
  EXPECT_TRUE(state().messages.isEmpty());
  EXPECT_EQ(state().stateVersion, 0);
  EXPECT_FALSE(state().stateLoaded);
  EXPECT_TRUE(state().session);
  EXPECT_EQ(logged("Failed to clear session").size(), 1u);
}

TEST_F(SessionOperationsTest, AFailedAutoAnswerSwitchGoesBack) {
  // The switch starts off: the first call sends true and keeps it. The second sends false, is
  // refused and returns to true without throwing.
  runSync(controller->toggleAutoAnswer());
  EXPECT_TRUE(state().autoAnswer);
  standin().injectStatus("POST", "/go-api/agent/sessions/" + sessionId() + "/auto-answer", 500, "no");
  runSync(controller->toggleAutoAnswer());
  EXPECT_TRUE(state().autoAnswer);
  const auto sent = sessionRequests("POST", "/auto-answer");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(Json::parse(sent[0].body), (Json{{"enabled", true}}));
  EXPECT_EQ(Json::parse(sent[1].body), (Json{{"enabled", false}}));
}

TEST_F(SessionOperationsTest, ReconcileOnAnIdleServiceAnswersFalseAndLeavesTheState) {
  const qint64 version = state().stateVersion;
  // The service does not know this message. If the call replaced the state with the service's own,
  // the message would be lost.
  controller->addSystemMessage(QStringLiteral("kept"));
  EXPECT_FALSE(runSync(controller->reconcileProcessingState()));
  EXPECT_EQ(state().stateVersion, version);
  EXPECT_EQ(state().messages.last().content, QStringLiteral("kept"));

  standin().agent().setStatus(sessionId(), "processing");
  EXPECT_TRUE(runSync(controller->reconcileProcessingState()));
}

TEST_F(SessionOperationsTest, PermissionsQuestionsAndSlashCommands) {
  standin().agent().pushEvent(sessionId(), "permission_request",
                              Json{{"permission", {{"id", "perm-1"}, {"kind", "web_fetch"}, {"suggested_rule", "example.com"}}}});
  // A permission request is held in pendingQuestion, the same place that answerQuestion looks at
  // further down.
  ASSERT_TRUE(waitUntil([&] { return state().pendingQuestion.has_value(); }));
  // The button's text is turned into the decision: "Approve" is sent as "approve" and the given
  // rule is dropped, while "Always allow" becomes "allow_always" and carries the rule.
  runSync(controller->resolvePermission(QStringLiteral("Approve"), QStringLiteral("perm-1"), QStringLiteral("example.com")));
  EXPECT_FALSE(state().pendingQuestion);
  // No event announced "perm-2" and no question is pending, yet the decision is sent under the
  // given id.
  runSync(controller->resolvePermission(QStringLiteral("Always allow"), QStringLiteral("perm-2"), QStringLiteral("example.com")));
  const auto decisions = sessionRequests("POST", "/permission");
  ASSERT_EQ(decisions.size(), 2u);
  EXPECT_FALSE(Json::parse(decisions[0].body).contains("rule"));
  EXPECT_EQ(Json::parse(decisions[0].body).value("decision", ""), "approve");
  EXPECT_EQ(Json::parse(decisions[1].body).value("rule", ""), "example.com");
  EXPECT_EQ(Json::parse(decisions[1].body).value("decision", ""), "allow_always");

  try {
    // The permission above has been resolved, so nothing is pending, and the call must fail
    // instead of sending the text.
    runSync(controller->answerQuestion(QStringLiteral("Kitchen")));
    FAIL() << "answered without a question";
  } catch (const StateError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("No pending question to answer."));
  }
  const Json reply = runSync(controller->executeSlashCommand(QStringLiteral("/help")));
  EXPECT_TRUE(reply.is_object());
}

// The fingerprint poll on a clock only the test moves.
class FingerprintPollTest : public agenttest::SessionControllerTest {
 protected:
  // The order matters: the clock is set before the controller is built, the adapter exists only
  // after the base SetUp, and its value is given before the session starts. The integer is shared
  // with the adapter, so a test changes the fingerprint by writing to it.
  void SetUp() override {
    fakeClock = std::make_shared<testsupport::FakeClock>();
    clock = fakeClock.get();
    SessionControllerTest::SetUp();
    adapter->fingerprintValue = std::make_shared<int>(1);
    startReadySession();
  }
  // Moves the clock past the poll and lets the poll's answer arrive.
  void poll() {
    // 60 ms is more than the 50 ms interval in the fixture's timings, so the ticker is due on each
    // call. The answer arrives on the real event loop, which then runs for 20 ms.
    fakeClock->advanceMilliseconds(60);
    ASSERT_TRUE(controller->fingerprintTicker().runIfDue());
    testsupport::processEventsFor(20ms);
  }
  void enqueueLongTurnForPoll() {
    // All the polls of the test have to fall within one turn, hence 3000 ms before it completes.
    standin::AgentTurn turn;
    turn.push_back({"thinking", Json::object()});
    turn.push_back({"complete", Json{{"finish_reason", "stop"}}, 3000ms});
    standin().agent().enqueueTurn(turn);
  }
  std::shared_ptr<testsupport::FakeClock> fakeClock;
};

TEST_F(FingerprintPollTest, AChangeWhileTheAgentWorksRefreshesOnceAndAToolResultTakesANewBaseline) {
  enqueueLongTurnForPoll();
  runSync(controller->sendMessage(QStringLiteral("work")));
  ASSERT_TRUE(controller->fingerprintTicker().isActive());
  ASSERT_TRUE(waitUntil([&] { return state().agentStatus == AgentStatus::reasoning; }));
  poll();  // baseline 1
  EXPECT_EQ(adapter->fingerprintChanges, 0);
  *adapter->fingerprintValue = 2;
  // The value 2 differs from the baseline 1 and is reported once. It then becomes the baseline
  // itself, so the next poll, which reads 2 again, stays silent.
  poll();
  EXPECT_EQ(adapter->fingerprintChanges, 1);
  poll();  // unchanged
  EXPECT_EQ(adapter->fingerprintChanges, 1);

  standin().agent().pushEvent(sessionId(), "tool_result", Json{{"tool_result", {{"name", "create_line_items"}}}});
  // The controller must have handled the tool result before the next poll, or the value 3 would
  // still be compared with 2 and reported.
  ASSERT_TRUE(waitUntil([&] { return adapter->completedTools.size() == 1; }));
  *adapter->fingerprintValue = 3;  // the adapter's own refresh changed the data
  poll();
  EXPECT_EQ(adapter->fingerprintChanges, 1);  // only a new baseline
  *adapter->fingerprintValue = 4;
  // The 3 was taken as the baseline without a report, so 4 is a change again and brings the count
  // to 2.
  poll();
  EXPECT_EQ(adapter->fingerprintChanges, 2);
}

}  // namespace
