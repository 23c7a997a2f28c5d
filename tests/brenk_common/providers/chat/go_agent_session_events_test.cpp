#include <gtest/gtest.h>
#include <QObject>
#include <optional>

#include "tests/brenk_common/providers/chat/session_controller_test_support.h"

using namespace brenk;
using testsupport::runSync;
using testsupport::waitUntil;
using namespace std::chrono_literals;

namespace {

// Starts each test with a ready session and offers ways to push events with a chosen id or in a
// known order.
class SessionEventsTest : public agenttest::SessionControllerTest {
 protected:
  void SetUp() override {
    SessionControllerTest::SetUp();
    startReadySession();
  }
  void push(const std::string& event, const Json& data) { standin().agent().pushEvent(sessionId(), event, data); }
  // Writes the event frame by hand to choose its id; the blank line at the end completes the
  // frame.
  void pushWithId(long long id, const std::string& event, const Json& data) {
    standin().agent().pushRaw(sessionId(), "id: " + std::to_string(id) + "\nevent: " + event + "\ndata: " + data.dump() + "\n\n");
  }
  // A marker event applied after everything pushed before it.
  void settle() {
    // Static, so every call waits for a text of its own and cannot be satisfied by the suggestions
    // of an earlier marker.
    static int marker = 0;
    const QString text = QStringLiteral("marker-%1").arg(++marker);
    // The frame has no id, so the rule that drops old ids does not swallow the marker. The content
    // is itself JSON text, an array dumped into a string.
    standin().agent().pushRaw(sessionId(), "event: suggestions\ndata: " +
                                               Json{{"content", Json::array({text.toStdString()}).dump()}}.dump() + "\n\n");
    ASSERT_TRUE(waitUntil([&] { return state().suggestions == QStringList{text}; }));
  }
};

TEST_F(SessionEventsTest, AScriptedTurnEndsWithTheServersMessages) {
  runSync(controller->sendMessage(QStringLiteral("hello")));
  // Waiting only for the end of processing could succeed too early, so the reply must also be the
  // last of two messages.
  ASSERT_TRUE(waitUntil([&] {
    return !state().isProcessing && state().messages.size() == 2 && state().messages.last().role == QStringLiteral("assistant");
  }));
  EXPECT_EQ(state().messages[0].content, QStringLiteral("hello"));
  // The id is numbered by the message's place in the list, here 0 for the first.
  EXPECT_EQ(state().messages[0].id, QStringLiteral("state_msg_0"));
  EXPECT_TRUE(state().messages[1].content.startsWith(QStringLiteral("You asked about \"hello\"")));
  EXPECT_EQ(state().streamingMessage, QString());
  EXPECT_FALSE(state().isStreaming);
  EXPECT_FALSE(state().currentTool);
  // The adapter hears of each finished tool by name, and the exact list also rules out a second
  // report.
  EXPECT_EQ(adapter->completedTools, QStringList{QStringLiteral("search_knowledge")});
  const auto sent = sessionRequests("POST", "/messages");
  ASSERT_EQ(sent.size(), 1u);
  // The whole body is compared, so an additional field would fail as well.
  EXPECT_EQ(Json::parse(sent[0].body), (Json{{"content", "hello"}, {"agent", "build"}}));
}

TEST_F(SessionEventsTest, TheUsersMessageShowsBeforeTheReplyStreams) {
  // The conversation as it stood whenever the first streamed text came.
  std::optional<QList<ChatMessage>> whileStreaming;
  QObject::connect(controller.get(), &GoAgentSessionController::stateChanged, controller.get(), [&] {
    // Only the first streaming state is kept. Once the turn is over the list holds the reply too
    // and no longer tells which message came first.
    if (!whileStreaming && state().isStreaming) whileStreaming = state().messages;
  });
  runSync(controller->sendMessage(QStringLiteral("how wet is the wall?")));
  ASSERT_TRUE(waitUntil([&] { return !state().isProcessing && state().messages.size() == 2; }));
  ASSERT_TRUE(whileStreaming.has_value());
  ASSERT_EQ(whileStreaming->size(), 1);
  EXPECT_EQ(whileStreaming->first().role, QStringLiteral("user"));
  EXPECT_EQ(whileStreaming->first().content, QStringLiteral("how wet is the wall?"));
}

TEST_F(SessionEventsTest, EventsAreDroppedByIdUntilTheNextConnectedEvent) {
  // Raises the last seen id to 7 and gives a status that the dropped event would visibly change.
  pushWithId(7, "thinking", Json::object());
  ASSERT_TRUE(waitUntil([&] { return state().agentStatus == AgentStatus::reasoning; }));
  pushWithId(5, "status_changed", Json{{"new_status", "idle"}});
  // A dropped event leaves nothing to wait for; once the marker is applied, the event before it
  // has been handled.
  settle();
  EXPECT_EQ(state().agentStatus, AgentStatus::reasoning);  // id 5 after 7: dropped

  pushWithId(0, "connected", Json{{"worker_connected", true}});
  // Id 1 is below the 7 seen before, yet it applies because the connected event restarted the
  // count.
  pushWithId(1, "status_changed", Json{{"new_status", "idle"}});
  ASSERT_TRUE(waitUntil([&] { return state().agentStatus == AgentStatus::idle; }));
  EXPECT_FALSE(state().isProcessing);
}

TEST_F(SessionEventsTest, DiffsApplyByVersionAndTheServerStateReplacesTheConversation) {
  // Versions are counted from whatever the ready session loaded, so the test does not depend on
  // that number.
  const qint64 base = state().stateVersion;
  controller->addSystemMessage(QStringLiteral("local note"));
  // The version travels as text in content, next to the diff it belongs to.
  const auto diff = [&](qint64 offset, Json body) {
    push("state_changed", Json{{"content", std::to_string(base + offset)}, {"state_diff", body}});
  };
  // Versions may skip numbers: a diff five ahead applies directly.
  diff(5, Json{{"streaming_text", "Checking"}, {"status", "processing"},
               {"pending_question", {{"id", "q1"}, {"question", "Which room?"}}}});
  ASSERT_TRUE(waitUntil([&] { return state().stateVersion == base + 5; }));
  EXPECT_TRUE(state().isStreaming);
  EXPECT_TRUE(state().isProcessing);
  EXPECT_EQ(state().pendingQuestion->question, QStringLiteral("Which room?"));
  ASSERT_EQ(state().messages.size(), 1);  // no "messages": the local note stays
  EXPECT_TRUE(state().messages[0].isSystem());

  diff(3, Json{{"streaming_text", "late"}});  // older: dropped
  // A messages list replaces the whole conversation, including the local note that the earlier
  // diff left alone.
  diff(6, Json{{"messages", {{{"role", "user"}, {"content", "Kitchen?"}}}}, {"todos", Json::array({{{"id", "t"}, {"content", "Measure"}}})},
               {"plan", {{"id", "p"}, {"name", "Plan"}}}, {"status", "idle"}});
  ASSERT_TRUE(waitUntil([&] { return state().stateVersion == base + 6; }));
  // The diff carried no streaming_text, which ends the stream and empties the text "Checking".
  EXPECT_EQ(state().streamingMessage, QString());
  EXPECT_FALSE(state().pendingQuestion);  // a diff without a question clears it
  ASSERT_EQ(state().messages.size(), 1);
  EXPECT_EQ(state().messages[0].content, QStringLiteral("Kitchen?"));
  EXPECT_FALSE(state().isProcessing);
  ASSERT_EQ(state().todos.size(), 1);
  EXPECT_TRUE(state().plan);

  diff(7, Json{{"todos", Json::array()}});  // todos without a plan clear the plan
  ASSERT_TRUE(waitUntil([&] { return state().stateVersion == base + 7; }));
  EXPECT_FALSE(state().plan);
  // An empty list is not the same as a missing one: it empties the conversation, whereas a diff
  // without messages keeps it.
  diff(8, Json{{"messages", Json::array()}});
  ASSERT_TRUE(waitUntil([&] { return state().stateVersion == base + 8; }));
  EXPECT_TRUE(state().messages.isEmpty());
}

TEST_F(SessionEventsTest, ARunningToolSurvivesDiffsThatDoNotNameOne) {
  push("tool_call", Json{{"tool_call", {{"name", "create_line_items"},
                                         {"arguments", {{"items", Json::array({{{"name", "A"}}, {{"name", "B"}}, {{"name", "C"}}})}}}}}});
  ASSERT_TRUE(waitUntil([&] { return state().agentStatus == AgentStatus::toolCalling; }));
  // The first item's name stands for the call, with the other two of the three items as a count.
  EXPECT_EQ(state().currentToolContext, QStringLiteral("A (+2 more)"));
  const qint64 base = state().stateVersion;
  // The diff says thinking and names no tool. Taken literally it would wipe the running tool from
  // the display, so status, tool and context must all survive it.
  push("state_changed", Json{{"content", std::to_string(base + 1)}, {"state_diff", {{"status", "processing"}, {"agent_status", "thinking"}}}});
  ASSERT_TRUE(waitUntil([&] { return state().stateVersion == base + 1; }));
  EXPECT_EQ(state().agentStatus, AgentStatus::toolCalling);
  EXPECT_EQ(state().currentTool, QStringLiteral("create_line_items"));
  EXPECT_EQ(state().currentToolContext, QStringLiteral("A (+2 more)"));

  // A diff that does name a tool replaces the running one.
  push("state_changed", Json{{"content", std::to_string(base + 2)},
                             {"state_diff", {{"status", "processing"}, {"agent_status", "tool_calling"}, {"current_tool", "get_line_items"}}}});
  ASSERT_TRUE(waitUntil([&] { return state().stateVersion == base + 2; }));
  EXPECT_EQ(state().currentTool, QStringLiteral("get_line_items"));

  push("tool_result", Json{{"tool_result", {{"output", "ok"}}}});  // no name: the current tool
  ASSERT_TRUE(waitUntil([&] { return !state().currentTool; }));
  // Only the tool that was current when the result came is reported; create_line_items was
  // replaced without a result and does not appear.
  EXPECT_EQ(adapter->completedTools, QStringList{QStringLiteral("get_line_items")});
  EXPECT_FALSE(state().currentToolContext);
}

TEST_F(SessionEventsTest, ClearChatEmptiesTheConversationButKeepsQueueAndTokens) {
  push("message_queued", Json{{"queued", {{"id", "q-1"}, {"content", "next"}, {"position", 1}}}});
  push("part", Json{{"part", {{"id", "p1"}, {"type", "text"}}}});
  push("part", Json{{"part", {{"id", "p2"}, {"type", "tool"}, {"tool", {{"name", "skill"}}}}}});
  // A part with a known id replaces the earlier one in its place: p1 changes from text to
  // reasoning at index 0 and the count stays 2.
  push("part", Json{{"part", {{"id", "p1"}, {"type", "reasoning"}}}});
  ASSERT_TRUE(waitUntil([&] { return state().streamingParts.size() == 2 && state().streamingParts[0].type == PartType::reasoning; }));
  // A tool part sets the current tool too, without a separate tool_call event.
  EXPECT_EQ(state().currentTool, QStringLiteral("skill"));
  const qint64 tokens = state().compactionThresholdTokens;
  // Gives the conversation a message, so the wait for an empty list below can only end through
  // clear_chat.
  controller->addSystemMessage(QStringLiteral("note"));

  push("clear_chat", Json::object());
  ASSERT_TRUE(waitUntil([&] { return state().messages.isEmpty(); }));
  EXPECT_TRUE(state().streamingParts.isEmpty());
  // With the version back at 0, states of the next conversation are not measured against the old
  // one's version.
  EXPECT_EQ(state().stateVersion, 0);
  EXPECT_FALSE(state().stateLoaded);
  EXPECT_FALSE(state().currentTool);
  EXPECT_EQ(state().queuedMessages.size(), 1);
  EXPECT_EQ(state().compactionThresholdTokens, tokens);
}

TEST_F(SessionEventsTest, QueuedMessagesAreAddedOnceAndRemovedWhenDispatched) {
  const Json queued{{"queued", {{"id", "q-1"}, {"content", "next"}, {"position", 2}}}};
  push("message_queued", queued);
  // The same id again must not add a second entry.
  push("message_queued", queued);
  push("message_queued", Json{{"queued", {{"id", "q-2"}, {"content", "later"}, {"position", 3}}}});
  ASSERT_TRUE(waitUntil([&] { return state().queuedMessages.size() == 2; }));
  // Two entries could also be q-1 counted twice before q-2 arrives. After the marker all three
  // events are applied, so the second count is conclusive.
  settle();
  ASSERT_EQ(state().queuedMessages.size(), 2);
  // The position is the server's own number, not the index in the list.
  EXPECT_EQ(state().queuedMessages[0].position, 2);
  // Dispatching removes by id, and an id that is not queued, such as ghost, changes nothing.
  push("message_dispatched", queued);
  push("message_dequeued", Json{{"queued", {{"id", "ghost"}}}});
  ASSERT_TRUE(waitUntil([&] { return state().queuedMessages.size() == 1; }));
  EXPECT_EQ(state().queuedMessages[0].id, QStringLiteral("q-2"));
}

TEST_F(SessionEventsTest, APermissionRequestAsksAndItsResultClearsTheQuestion) {
  push("permission_request", Json{{"permission", {{"id", "perm-1"}, {"kind", "bash"}, {"suggested_rule", "git *"},
                                                  {"data", {{"command", "git status"}, {"cwd", "/repo"}}}}}});
  ASSERT_TRUE(waitUntil([&] { return state().pendingQuestion.has_value(); }));
  const PendingQuestion& q = *state().pendingQuestion;
  EXPECT_EQ(q.source, PendingQuestionSource::permission);
  EXPECT_EQ(q.header, QStringLiteral("Permission request"));
  EXPECT_EQ(q.question, QStringLiteral("Run shell command?"));
  EXPECT_EQ(q.context, QStringLiteral("**Command:** `git status`\n**Directory:** `/repo`"));
  // The third choice appears because the request brings a suggested rule; without one only Approve
  // and Deny are offered.
  EXPECT_EQ(q.options, (QStringList{"Approve", "Deny", "Always allow"}));
  EXPECT_EQ(q.permission->suggestedRule, QStringLiteral("git *"));

  // A result for another request must leave the open question alone; only a matching id clears it.
  push("permission_result", Json{{"permission_result", {{"id", "other"}, {"decision", "approve"}}}});
  settle();
  EXPECT_TRUE(state().pendingQuestion);
  push("permission_result", Json{{"permission_result", {{"id", "perm-1"}, {"decision", "approve"}}}});
  ASSERT_TRUE(waitUntil([&] { return !state().pendingQuestion; }));
}

TEST_F(SessionEventsTest, ErrorsAndCloseEndTheTurn) {
  // Puts the session into processing first, so the wait after the error observes a real change.
  push("thinking", Json::object());
  ASSERT_TRUE(waitUntil([&] { return state().isProcessing; }));
  push("error", Json{{"error", "model overloaded"}});
  ASSERT_TRUE(waitUntil([&] { return !state().isProcessing; }));
  EXPECT_EQ(state().error, QStringLiteral("model overloaded"));
  ASSERT_FALSE(state().messages.isEmpty());
  // An error shows twice: as the state's error and as a message in the conversation, there with a
  // prefix.
  EXPECT_EQ(state().messages.last().content, QStringLiteral("Error: model overloaded"));

  push("complete", Json{{"finish_reason", "orchestrator_complete"}});
  push("close", Json::object());
  ASSERT_TRUE(waitUntil([&] { return state().phase == GoAgentSessionPhase::disconnected; }));
  EXPECT_FALSE(state().isConnected);
  EXPECT_FALSE(state().workerConnected);
  EXPECT_EQ(state().currentAgentType, QStringLiteral("build"));
  // A send right after "close" asks for a worker first and goes no further.
  standin().agent().setWorkerConnected(sessionId(), false);
  // Caught by hand because the message is checked as well as the type; FAIL ends the test if
  // nothing was thrown.
  try {
    runSync(controller->sendMessage(QStringLiteral("hi")));
    FAIL() << "sent without a worker";
  } catch (const StateError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Session connected, but no worker is available yet."));
  }
  // The refusal comes before any request, so the message was not posted.
  EXPECT_TRUE(sessionRequests("POST", "/messages").empty());
}

// ---- Pure rules.

TEST(PermissionQuestion, EachKindAsksItsOwnQuestion) {
  struct Case {
    const char* kind;
    Json data;
    const char* question;
    std::optional<QString> context;
  };
  // The path may come as file_path or path, and the context from content or preview. Without
  // either text there is no context, but a shell command always gets its line, even when empty. A
  // kind with no wording of its own, such as mcp, is named in a general question.
  const Case cases[] = {
      {"bash", Json::object(), "Run shell command?", QStringLiteral("**Command:** ``")},
      {"file_write", {{"file_path", "a.txt"}, {"content", "hi"}}, "Write file at `a.txt`?", QStringLiteral("hi")},
      {"file_write", {{"path", "b.txt"}}, "Write file at `b.txt`?", std::nullopt},
      {"file_edit", {{"path", "c.txt"}, {"preview", "-x +y"}}, "Edit file at `c.txt`?", QStringLiteral("-x +y")},
      {"web_fetch", {{"url", "https://example.com"}}, "Fetch URL: `https://example.com`?", std::nullopt},
      {"skill_invoke", {{"skill", "pdf"}, {"args_preview", "p. 3"}}, "Invoke skill `pdf`?", QStringLiteral("p. 3")},
      {"mcp", Json::object(), "Allow mcp operation?", std::nullopt},
  };
  for (const Case& c : cases) {
    PermissionRequestPayload request;
    request.id = QStringLiteral("p");
    request.kind = QString::fromLatin1(c.kind);
    request.data = c.data;
    const PendingQuestion q = buildPermissionQuestion(request);
    EXPECT_EQ(q.question, QString::fromUtf8(c.question)) << c.kind;
    EXPECT_EQ(q.context, c.context) << c.kind;
    EXPECT_EQ(q.options, (QStringList{"Approve", "Deny"})) << c.kind;
  }
}

TEST(ToolContext, ShortTextsOfWhatAToolWorksOn) {
  struct Case {
    const char* tool;
    Json args;
    std::optional<QString> context;
  };
  // Each tool has its own arguments to look at, so a query given to unknown_tool yields nothing.
  // Page bounds are accepted under both spellings, and a missing end leaves the range open, as in
  // "pages 3-". Empty names and empty lists count as no context rather than as empty text.
  const Case cases[] = {
      {"read_file_index", {{"file_name", "plan.pdf"}, {"page_start", 3}, {"page_end", 7}}, QStringLiteral("plan.pdf, pages 3-7")},
      {"read_file_index", {{"start_page", 3}}, QStringLiteral("pages 3-")},
      {"read_file_index", {{"other", 1}}, std::nullopt},
      {"tool_search", {{"query", "roof"}}, QStringLiteral("roof")},
      {"do_web_search", {{"search_query", "gutter"}}, QStringLiteral("gutter")},
      {"create_line_items", {{"items", Json::array({{{"name", "A"}}})}}, QStringLiteral("A")},
      {"create_line_items", {{"items", Json::array()}}, std::nullopt},
      {"get_line_items", {{"line_item_name", ""}}, std::nullopt},
      {"skill", {{"name", "pdf"}}, QStringLiteral("pdf")},
      {"unknown_tool", {{"query", "x"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Several cases share a tool name, so the arguments are printed to tell them apart.
    EXPECT_EQ(extractToolContext(QString::fromLatin1(c.tool), c.args), c.context) << c.tool << " " << c.args.dump();
  }
  // A call without arguments is different from one with an empty object and must give no context
  // either.
  EXPECT_EQ(extractToolContext(QStringLiteral("tool_search"), std::nullopt), std::nullopt);
}

}  // namespace
