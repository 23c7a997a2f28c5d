/*
 * Checks how JSON from the agent service turns into typed records and events: enumeration texts,
 * sessions, state snapshots, tool calls, peers and named stream events. Most tests are tables
 * whose rows pair a JSON text with checks on the parsed result or with the expectation of a throw.
 * The rows draw the line between two outcomes: input that quietly becomes a default or an empty
 * optional, and input of the wrong kind that fails the whole parse. The last test enters through
 * parseAssembledEvent, so it also covers the step from raw event text to JSON.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "brenk_common/services/chat/agent_records.h"
#include "brenk_common/services/chat/go_agent_event_assembler.h"
#include "brenk_common/services/chat/go_agent_event.h"
#include "brenk_common/services/chat/peer_session.h"

using namespace brenk;

namespace {

// Malformed text throws here too. In the EXPECT_ANY_THROW rows this call runs inside the macro, so
// each row has to be well-formed JSON for the throw to come from the record under test.
Json parsed(const char* text) { return Json::parse(text); }

// Each enumeration has its own fallback for an unknown text: an unknown agent status becomes idle
// and an unknown tool state becomes pending. A missing agent type reads as build.
TEST(AgentRecords, EnumerationsMapWireTextsWithTheirFallbacks) {
  EXPECT_EQ(agentTypeFromString(QStringLiteral("orchestrator")), AgentType::orchestrator);
  EXPECT_EQ(agentTypeFromString(QStringLiteral("Build")), AgentType::build);  // exact comparison
  EXPECT_EQ(agentTypeFromString(std::nullopt), AgentType::build);
  EXPECT_EQ(partTypeFromString(QStringLiteral("step_start")), PartType::stepStart);
  EXPECT_EQ(agentStatusFromString(QStringLiteral("calling_ai")), AgentStatus::callingAi);
  EXPECT_EQ(agentStatusFromString(QStringLiteral("dancing")), AgentStatus::idle);
  EXPECT_EQ(sessionStatusFromString(QStringLiteral("compacting")), SessionStatus::compacting);
  EXPECT_EQ(toolPartStateFromString(QStringLiteral("nope")), ToolPartState::pending);
  EXPECT_EQ(skillTypeFromString(QStringLiteral("tender-assessment")), SkillType::tenderAssessment);
  // Skill has two fallbacks. A null or absent text means no skill at all, while a non-empty name
  // that is not known, such as "juggling" below, becomes damageAssessment.
  EXPECT_EQ(skillTypeFromString(QString()), std::nullopt);
  EXPECT_EQ(skillTypeFromString(std::nullopt), std::nullopt);
  EXPECT_EQ(skillTypeFromString(QStringLiteral("juggling")), SkillType::damageAssessment);
  EXPECT_EQ(toWire(SkillType::basicAssessment), QStringLiteral("basic-assessment"));
  // toString gives the type name and the camelCase enumerator, not the text sent over the wire.
  // The two are not interchangeable: toWire above gives "basic-assessment".
  EXPECT_EQ(toString(AgentStatus::toolCalling), QStringLiteral("AgentStatus.toolCalling"));
  EXPECT_EQ(toString(GoAgentEventType::messageDequeued), QStringLiteral("GoAgentEventType.messageDequeued"));
}

TEST(AgentRecords, SessionNeedsItsIdAndDatesAndDerivesItsWorkerRule) {
  // The number inside worker_capabilities must not fail the session, although a wrong kind in
  // several other fields does, as the failing rows below show.
  const AgentSession session = AgentSession::fromJson(parsed(
      R"({"session_id":"s1","agent_type":"plan","skill":"","message_count":4,"created_at":"2026-01-02T03:04:05Z",
          "expires_at":"2026-01-03T03:04:05Z","worker_connected":true,"dispatch_policy":"byo_required",
          "worker_capabilities":["a",1]})"));
  EXPECT_EQ(session.sessionId, QStringLiteral("s1"));
  EXPECT_EQ(session.agentType, AgentType::plan);
  // An empty skill text reads as no skill and does not reach the fallback for unknown names.
  EXPECT_EQ(session.skill, std::nullopt);
  EXPECT_EQ(session.messageCount, 4);
  // The input has no updated_at, so the creation time stands in for it.
  EXPECT_EQ(session.updatedAt, session.createdAt);
  EXPECT_TRUE(session.workerConnected);
  // Derived, not read: the JSON has no field of this name, but its dispatch_policy is
  // "byo_required". The rule holds even while a worker is connected.
  EXPECT_TRUE(session.requiresOwnWorker());

  // The first three rows each leave out one required field: session_id, created_at, then
  // expires_at. The others keep all three and spoil one value: an unreadable date, a fractional
  // count, a numeric status and a numeric id. So message_count and status may be missing, but when
  // present they must have the right kind.
  const char* failing[] = {
      R"({"created_at":"2026-01-02T03:04:05Z","expires_at":"2026-01-03T03:04:05Z"})",
      R"({"session_id":"s1","expires_at":"2026-01-03T03:04:05Z"})",
      R"({"session_id":"s1","created_at":"2026-01-02T03:04:05Z"})",
      R"({"session_id":"s1","created_at":"yesterday","expires_at":"2026-01-03T03:04:05Z"})",
      R"({"session_id":"s1","created_at":"2026-01-02T03:04:05Z","expires_at":"2026-01-03T03:04:05Z","message_count":2.5})",
      R"({"session_id":"s1","created_at":"2026-01-02T03:04:05Z","expires_at":"2026-01-03T03:04:05Z","status":7})",
      R"({"session_id":7,"created_at":"2026-01-02T03:04:05Z","expires_at":"2026-01-03T03:04:05Z"})",
  };
  for (const char* text : failing) EXPECT_ANY_THROW(AgentSession::fromJson(parsed(text))) << text;
}

// Token counts, lists and nested records each have their own tolerance here, so loosening or
// tightening one reader should not be copied to the others without checking the rows.
TEST(AgentRecords, StateSnapshotReadsCountsLenientlyAndKeepsOnlyWhatParses) {
  struct Case {
    const char* json;
    std::function<void(const SessionStateBuffer&)> check;
  };
  const Case cases[] = {
      {R"({"version":3,"llm_input_tokens":0,"token_usage":{"last_input_tokens":900,"note":"x"}})",
       [](const SessionStateBuffer& s) {
         EXPECT_EQ(s.version, 3);
         // A count of 0 is treated as not yet known, so last_input_tokens from token_usage
         // replaces it: 0 and 900 give 900.
         EXPECT_EQ(s.llmInputTokens, 900);
         ASSERT_TRUE(s.tokenUsage);
         // The "note" entry is dropped because its value is not a number, which leaves
         // last_input_tokens as the single entry.
         EXPECT_EQ(s.tokenUsage->size(), 1);
         EXPECT_EQ(s.status, QStringLiteral("idle"));
         EXPECT_EQ(s.agentType, QStringLiteral("build"));
       }},
      {R"({"version":null,"llm_input_tokens":"1200","llm_output_tokens":12.9,"compaction_threshold_tokens":"x"})",
       [](const SessionStateBuffer& s) {
         // A null version reads as 0, whereas a version given as text fails the snapshot in the
         // list further down.
         EXPECT_EQ(s.version, 0);
         // Token counts accept numeric text and cut off fractions: "1200" gives 1200, 12.9 gives
         // 12, and the unreadable "x" gives 0 instead of a throw.
         EXPECT_EQ(s.llmInputTokens, 1200);
         EXPECT_EQ(s.llmOutputTokens, 12);
         EXPECT_EQ(s.compactionThresholdTokens, 0);
       }},
      {R"({"todos":[{"id":"t1","content":"Measure the roof"},5],"plan":"no","goal":{"objective":"Scope","total":"3"},
          "status":"waiting","messages":[{"role":"user","content":"Hi"},{}],"pending_question":{"question":"Which?",
          "options":["A","B"]}})",
       [](const SessionStateBuffer& s) {
         ASSERT_TRUE(s.todos);
         ASSERT_EQ(s.todos->size(), 1);
         EXPECT_EQ(s.todos->at(0).status, QStringLiteral("pending"));
         // A plan of the wrong kind leaves the optional empty without failing the snapshot, unlike
         // a pending_question of the wrong kind below.
         EXPECT_FALSE(s.plan);
         ASSERT_TRUE(s.goal);
         EXPECT_EQ(s.goal->total, 3);
         // The status is "waiting" in this row, so a session that waits for an answer still counts
         // as processing.
         EXPECT_TRUE(s.isProcessing());
         ASSERT_EQ(s.messages.size(), 2);
         EXPECT_EQ(s.messages[1].role, QStringLiteral("assistant"));
         ASSERT_TRUE(s.pendingQuestion);
         EXPECT_EQ(s.pendingQuestion->options, (QStringList{"A", "B"}));
         EXPECT_EQ(s.pendingQuestion->source, PendingQuestionSource::askUser);
       }},
  };
  for (const Case& c : cases) c.check(SessionStateBuffer::fromJson(parsed(c.json)));

  // The leniency above stops here. A textual version, a message that is not an object, a numeric
  // status, a question given as bare text and a non-boolean auto_answer each make fromJson throw.
  for (const char* text : {R"({"version":"3"})", R"({"messages":[1]})", R"({"status":1})",
                           R"({"pending_question":"why"})", R"({"auto_answer":"yes"})"}) {
    EXPECT_ANY_THROW(SessionStateBuffer::fromJson(parsed(text))) << text;
  }
}

// A tool call arrives either nested under "function", with its arguments as JSON encoded in a
// text, or flat, with name and arguments at the top level. Both shapes must end in the same name
// and arguments fields.
TEST(AgentRecords, ToolCallsInBothShapesAndTheSmallRecords) {
  const ToolPartData function = ToolPartData::fromJson(
      parsed(R"({"id":"c1","function":{"name":"search","arguments":"{\"query\":\"roof\"}"}})"));
  EXPECT_EQ(function.name, QStringLiteral("search"));
  ASSERT_TRUE(function.arguments);
  EXPECT_EQ((*function.arguments)["query"], "roof");
  // Decoded arguments have to be an object. A list such as [1,2] or broken text leaves the
  // optional empty, and the call itself is still returned rather than lost.
  EXPECT_FALSE(ToolPartData::fromJson(parsed(R"({"function":{"name":"s","arguments":"[1,2]"}})")).arguments);
  EXPECT_FALSE(ToolPartData::fromJson(parsed(R"({"function":{"name":"s","arguments":"{oops"}})")).arguments);
  // A null function is tolerated and gives an empty name, while a function given as text throws,
  // as checked below.
  EXPECT_EQ(ToolPartData::fromJson(parsed(R"({"function":null})")).name, QString());
  const ToolPartData flat = ToolPartData::fromJson(parsed(R"({"name":"measure","arguments":{"room":"kitchen"}})"));
  EXPECT_EQ(flat.name, QStringLiteral("measure"));
  EXPECT_EQ(flat.arguments, parsed(R"({"room":"kitchen"})"));
  // The flat shape takes encoded arguments as well: the text {"a":1} is decoded to the same object
  // that a plain JSON value would give.
  EXPECT_EQ(ToolPartData::fromJson(parsed(R"({"arguments":"{\"a\":1}"})")).arguments, parsed(R"({"a":1})"));
  EXPECT_ANY_THROW(ToolPartData::fromJson(parsed(R"({"function":"search"})")));
  EXPECT_ANY_THROW(ToolPartData::fromJson(parsed(R"({"name":"x","output":3})")));

  const Part part = Part::fromJson(parsed(R"({"id":"p1","type":"tool","status":"running","tool":{"name":"x"}})"));
  EXPECT_EQ(part.type, PartType::tool);
  ASSERT_TRUE(part.tool);
  EXPECT_ANY_THROW(Part::fromJson(parsed(R"({"status":5})")));

  const AgentSlashCommandSpec command = AgentSlashCommandSpec::fromJson(
      parsed(R"({"name":"goal","aliases":["g",3,"objective"],"argument_hint":"[text]","hidden":"true"})"));
  // The number among the aliases is skipped and the remaining texts keep their order.
  EXPECT_EQ(command.aliases, (QStringList{"g", "objective"}));
  // The text "true" does not hide a command; the boolean on the next line does.
  EXPECT_FALSE(command.hidden);
  EXPECT_TRUE(AgentSlashCommandSpec::fromJson(parsed(R"({"hidden":true})")).hidden);

  const QueueMessageResult queued = QueueMessageResult::fromJson(parsed(R"({"status":"queued","queue_id":"q1","position":2})"));
  EXPECT_TRUE(queued.isQueued());
  // A reply without a status counts as accepted, not as queued.
  EXPECT_EQ(QueueMessageResult::fromJson(Json::object()).status, QStringLiteral("accepted"));
  EXPECT_EQ(ApiException(QStringLiteral("Failed to get state: gone"), 404).toString(),
            QStringLiteral("ApiException: Failed to get state: gone (status: 404)"));

  const PeerSession peer = PeerSession::fromJson(parsed(R"({"session_id":"s","user_email":"ana@example.com","status":"processing"})"));
  // With no name given, the part of the mail address before the @ is shown; with no address
  // either, the user id is.
  EXPECT_EQ(peer.displayName(), QStringLiteral("ana"));
  EXPECT_EQ(PeerSession::fromJson(parsed(R"({"user_uid":"u9"})")).displayName(), QStringLiteral("u9"));
  EXPECT_EQ(peer.status, SessionStatus::processing);
}

// One row per wire name of the event table, with what the event must carry.
TEST(GoAgentEvents, EveryTypeNameReadsItsPayload) {
  using T = GoAgentEventType;
  struct Case {
    const char* name;
    const char* data;
    T type;
    std::function<void(const GoAgentEvent&)> check;
  };
  // Some rows look alike but guard different paths. "part.updated" and "part" share one type. The
  // new status may sit inside a status_changed object or at the top level as newStatus.
  // Suggestions must be a text that encodes a list of texts: a real JSON list, or an encoded one
  // with a number in it, leaves them empty without a throw. The last two rows use unlisted names,
  // "Token" being wrong by case alone, and both end as stateUpdate.
  const Case cases[] = {
      {"connected", R"({"llm_input_tokens":0,"token_usage":{"last_input_tokens":50},"state_version":7,"agent_type":"plan","worker_connected":false})",
       T::connected,
       [](const GoAgentEvent& e) {
         // The same rule as in the snapshot: a reported 0 gives way to last_input_tokens, here 50.
         // The output count was not sent at all and stays empty rather than becoming 0.
         EXPECT_EQ(e.llmInputTokens, 50);
         EXPECT_EQ(e.llmOutputTokens, std::nullopt);
         EXPECT_EQ(e.stateVersion, 7);
         EXPECT_EQ(e.agentType, AgentType::plan);
         EXPECT_EQ(e.workerConnected, false);
       }},
      {"connected", R"({})", T::connected,
       [](const GoAgentEvent& e) {
         EXPECT_EQ(e.llmInputTokens, std::nullopt);
         EXPECT_EQ(e.stateVersion, std::nullopt);
         // The other fields checked for an empty payload stay empty, but the agent type falls back
         // to build.
         EXPECT_EQ(e.agentType, AgentType::build);
       }},
      {"token", R"({"content":"Hel"})", T::token, [](const GoAgentEvent& e) { EXPECT_EQ(e.content, QStringLiteral("Hel")); }},
      {"part.updated", R"({"part":{"id":"p","type":"text"}})", T::part,
       [](const GoAgentEvent& e) { EXPECT_EQ(e.part->id, QStringLiteral("p")); }},
      {"part", R"({})", T::part, [](const GoAgentEvent& e) { EXPECT_FALSE(e.part); }},
      {"thinking", R"({"content":"hmm"})", T::thinking, [](const GoAgentEvent& e) { EXPECT_TRUE(e.content); }},
      {"tool_call", R"({"tool_call":{"name":"search_knowledge","arguments":{"query":"roof"}}})", T::toolCall,
       [](const GoAgentEvent& e) { EXPECT_EQ(e.toolCall->name, QStringLiteral("search_knowledge")); }},
      {"tool_result", R"({"tool_result":{"name":"x","output":"ok"}})", T::toolResult,
       [](const GoAgentEvent& e) { EXPECT_EQ((*e.toolResult)["output"], "ok"); }},
      {"state_update", R"({})", T::stateUpdate, nullptr},
      {"user_message", R"({"content":"Hi"})", T::userMessage, nullptr},
      {"clear_chat", R"({})", T::clearChat, nullptr},
      {"state_changed", R"({"content":"42","state_diff":{"status":"idle"}})", T::stateChanged,
       [](const GoAgentEvent& e) {
         // The version travels as text in content: "42" becomes 42. The next row sends "4a", which
         // leaves the version empty, so a leading digit is not enough.
         EXPECT_EQ(e.stateVersion, 42);
         EXPECT_EQ((*e.stateDiff)["status"], "idle");
       }},
      {"state_changed", R"({"content":"4a"})", T::stateChanged, [](const GoAgentEvent& e) { EXPECT_FALSE(e.stateVersion); }},
      {"status_changed", R"({"status_changed":{"new_status":"idle"}})", T::statusChanged,
       [](const GoAgentEvent& e) { EXPECT_EQ(e.newStatus, QStringLiteral("idle")); }},
      {"status_changed", R"({"newStatus":"waiting"})", T::statusChanged,
       [](const GoAgentEvent& e) { EXPECT_EQ(e.newStatus, QStringLiteral("waiting")); }},
      {"suggestions", R"({"content":"[\"Add items\",\"Summarise\"]"})", T::suggestions,
       [](const GoAgentEvent& e) { EXPECT_EQ(e.suggestions, (QStringList{"Add items", "Summarise"})); }},
      {"suggestions", R"({"content":["a"]})", T::suggestions, [](const GoAgentEvent& e) { EXPECT_FALSE(e.suggestions); }},
      {"suggestions", R"({"content":"[\"a\",1]"})", T::suggestions, [](const GoAgentEvent& e) { EXPECT_FALSE(e.suggestions); }},
      {"question", R"({"question":{"id":"q","question":"Which room?"}})", T::question, nullptr},
      {"question_answered", R"({"answer":"Kitchen"})", T::questionAnswered, nullptr},
      {"question_timeout", R"({"question":null})", T::questionTimeout, nullptr},
      {"permission_request", R"({"permission":{"id":"p1","kind":"bash","data":{"command":"ls"}}})", T::permissionRequest,
       [](const GoAgentEvent& e) { EXPECT_EQ(e.permission->kind, QStringLiteral("bash")); }},
      {"permission_result", R"({"permission_result":{"id":"p1","decision":"approve"}})", T::permissionResult,
       [](const GoAgentEvent& e) { EXPECT_EQ(e.permissionResult->decision, QStringLiteral("approve")); }},
      {"message_queued", R"({"queued":{"id":"q1","content":"Next","position":1}})", T::messageQueued,
       [](const GoAgentEvent& e) { EXPECT_EQ(e.queued->position, 1); }},
      {"message_dispatched", R"({"queued":{"id":"q1"}})", T::messageDispatched, nullptr},
      {"message_dequeued", R"({})", T::messageDequeued, [](const GoAgentEvent& e) { EXPECT_FALSE(e.queued); }},
      {"complete", R"({"finish_reason":"stop"})", T::complete,
       [](const GoAgentEvent& e) { EXPECT_EQ(e.finishReason, QStringLiteral("stop")); }},
      {"error", R"({})", T::error, [](const GoAgentEvent& e) { EXPECT_FALSE(e.error); }},
      {"heartbeat", R"({"timestamp":1767225600})", T::heartbeat, nullptr},
      {"close", R"({"timestamp":"not a date"})", T::close, nullptr},
      {"Token", R"({"content":"x"})", T::stateUpdate, [](const GoAgentEvent& e) { EXPECT_FALSE(e.content); }},
      {"state_change", R"({})", T::stateUpdate, nullptr},
  };
  for (const Case& c : cases) {
    const GoAgentEvent event = GoAgentEvent::fromSseData(QString::fromLatin1(c.name), parsed(c.data), 9);
    EXPECT_EQ(event.type, c.type) << c.name << " " << c.data;
    EXPECT_EQ(event.eventId, 9);
    // Rows with nullptr hold an empty std::function, which would throw when called. For them the
    // type and the id are the whole check.
    if (c.check) c.check(event);
  }
  // A negative id is raised to 0.
  EXPECT_EQ(GoAgentEvent::fromSseData(QStringLiteral("token"), Json::object(), -3).eventId, 0);
}

// Counterpart of the table above: an absent field is fine, but a field of the wrong kind rejects
// the event.
TEST(GoAgentEvents, AValueOfTheWrongKindFailsTheEvent) {
  // Several rows differ from accepted ones by kind alone. As content of state_changed the number
  // 42 throws, where the text "42" is read. A state_version in a connected event is the reverse:
  // the number 7 is read and the text "7" throws. The timestamp 1e300 is a number but too large
  // for a date, and it throws, while the text "not a date" passed in the table above.
  const std::pair<const char*, const char*> cases[] = {
      {"token", R"({"content":5})"},
      {"token", R"({"session_id":1})"},
      {"heartbeat", R"({"timestamp":1e300})"},
      {"part", R"({"part":"p"})"},
      {"tool_call", R"({"tool_call":{"function":3}})"},
      {"tool_result", R"({"tool_result":[1]})"},
      {"state_changed", R"({"content":42})"},
      {"state_changed", R"({"state_diff":"x"})"},
      {"status_changed", R"({"new_status":1})"},
      {"question", R"({"question":{"options":"A"}})"},
      {"connected", R"({"state_version":"7"})"},
      {"connected", R"({"message_count":1.5})"},
      {"connected", R"({"worker_connected":"yes"})"},
      {"message_queued", R"({"queued":{"position":"1"}})"},
      {"permission_request", R"({"permission":{"data":[]}})"},
      {"complete", R"({"finish_reason":{}})"},
  };
  for (const auto& [name, data] : cases) {
    EXPECT_ANY_THROW(GoAgentEvent::fromSseData(QString::fromLatin1(name), parsed(data), 1)) << name << " " << data;
  }
}

// Texts inside an event that hold JSON of their own (tool arguments, suggestions) are read with
// the same nesting limit as the event: a deep one is unreadable, never a stack overflow.
TEST(AgentRecords, DeeplyNestedTextInsideAnEventIsRefusedWithoutCrashing) {
  for (const int levels : {20000, 100000}) {
    SCOPED_TRACE(levels);
    std::string deepObject;
    // Builds one object inside another: two levels would give {"a":{"a":1}}. The list below is
    // built the same way, two levels being [[]].
    for (int i = 0; i < levels; ++i) deepObject += "{\"a\":";
    deepObject += "1" + std::string(static_cast<size_t>(levels), '}');
    const std::string deepList = std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
    // Dumping the data to text sends it through the same parse as a received event. The deep JSON
    // sits inside it as an ordinary string value, so the outer event stays shallow and has to
    // parse.
    const auto eventOf = [](const char* type, const Json& data) {
      return parseAssembledEvent(AssembledEvent{QString::fromLatin1(type), QString::fromUtf8(json::dump(data)), 7},
                                 QStringLiteral("s1"));
    };

    const GoAgentEvent flat = eventOf("tool_call", Json{{"tool_call", {{"name", "measure"}, {"arguments", deepObject}}}});
    ASSERT_TRUE(flat.toolCall);
    EXPECT_EQ(flat.toolCall->name, QStringLiteral("measure"));
    // Losing the arguments must not lose the call: the name beside them is still there.
    EXPECT_FALSE(flat.toolCall->arguments);

    // The nested shape is checked separately because its arguments sit one object further in,
    // under "function".
    const GoAgentEvent function = eventOf(
        "tool_call", Json{{"tool_call", {{"id", "c1"}, {"function", {{"name", "search"}, {"arguments", deepObject}}}}}});
    ASSERT_TRUE(function.toolCall);
    EXPECT_EQ(function.toolCall->name, QStringLiteral("search"));
    EXPECT_FALSE(function.toolCall->arguments);

    const GoAgentEvent suggestions = eventOf("suggestions", Json{{"content", deepList}});
    EXPECT_EQ(suggestions.type, GoAgentEventType::suggestions);
    EXPECT_FALSE(suggestions.suggestions);

    // The same depth as the event itself is refused as malformed.
    EXPECT_THROW(parseAssembledEvent(AssembledEvent{QStringLiteral("tool_call"), QString::fromStdString(deepObject), 8},
                                     QStringLiteral("s1")),
                 FormatError);
  }
  // Arguments within the limit are still read.
  const GoAgentEvent shallow =
      parseAssembledEvent(AssembledEvent{QStringLiteral("tool_call"),
                                         QStringLiteral(R"({"tool_call":{"name":"s","arguments":"{\"a\":{\"b\":[1]}}"}})"), 9},
                          QStringLiteral("s1"));
  ASSERT_TRUE(shallow.toolCall && shallow.toolCall->arguments);
  EXPECT_EQ((*shallow.toolCall->arguments)["a"]["b"][0], 1);
}

}  // namespace
