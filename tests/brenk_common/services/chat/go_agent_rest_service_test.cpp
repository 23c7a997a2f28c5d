#include <gtest/gtest.h>

#include <functional>

#include "brenk_common/services/chat/go_agent_rest_service.h"
#include "tests/brenk_common/services/chat/agent_test_support.h"
#include "tests/support/http_probe.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::runSync;

namespace {

// An id that must travel as one encoded segment.
const QString kId = QStringLiteral("s/1?x");
// The slash becomes %2F and the question mark %3F, so s/1?x travels as s%2F1%3Fx. Sent raw, the
// slash would split the path and the question mark would start a query.
const std::string kEncoded = "s%2F1%3Fx";

// Adds one stored session and the service under test to the shared agent fixture. The session
// belongs to user-1 on assessment a-1, and user-1 has a role there, so calls through the default
// client are allowed.
class GoAgentRestServiceTest : public agenttest::AgentTest {
 protected:
  void SetUp() override {
    AgentTest::SetUp();
    storeSession(kId.toStdString(), "user-1", "a-1");
    giveRole("user-1", "a-1");
    service = std::make_unique<GoAgentRestService>(http);
  }
  void TearDown() override {
    // The service was built on the fixture's http client, so it is released before the base class
    // takes its parts down.
    service.reset();
    AgentTest::TearDown();
  }
  std::unique_ptr<GoAgentRestService> service;
};

// One row of the operation table: the call to make, the single request it must produce and the log
// messages it must leave. The rows share a session, so a row's effects on the server are still
// there for later rows.
struct Operation {
  const char* name;
  std::function<void(GoAgentRestService&)> run;  // runs the call and checks its result
  const char* method;
  std::string target;       // path (encoded) and query, as sent
  const char* body;         // JSON text as sent, "" for none
  const char* logBefore;    // "" for none
  const char* logAfter;     // "" for none
  // When false, the row demands that no call record exists, neither success nor failure. It does
  // not merely skip the check.
  bool callRecord = true;
};

// Each row is measured alone: clear the requests and logs, run the call, then compare. A new
// operation needs only a new row, but its place matters if it changes the session.
TEST_F(GoAgentRestServiceTest, EveryOperationSendsExactlyItsRequestAndLogsIt) {
  const std::string s = "/go-api/agent/sessions/" + kEncoded;
  const Operation operations[] = {
      {"createSession",
       [](GoAgentRestService& r) {
         AgentSessionOptions options;
         options.skill = SkillType::tenderAssessment;
         // The new session is put on a-2, not a-1. The last row lists a-1 and expects exactly one
         // session, which would fail if this one were stored there too.
         options.assessmentUid = QStringLiteral("a-2");
         options.rateScope = QStringLiteral("labour");
         const AgentSession session = runSync(r.createSession(AgentType::plan, QStringLiteral("e-1"), options));
         EXPECT_EQ(session.agentType, AgentType::plan);
         EXPECT_EQ(session.skill, SkillType::tenderAssessment);
         EXPECT_TRUE(session.expiresAt.isAfter(session.createdAt));
       },
       "POST", "/go-api/agent/sessions",
       R"({"agent_type":"plan","skill":"tender-assessment","assessment_uid":"a-2","event_uid":"e-1","rate_scope":"labour"})",
       "Creating agent session", "Agent session created successfully"},
      {"getSession", [](GoAgentRestService& r) { EXPECT_EQ(runSync(r.getSession(kId)).sessionId, kId); }, "GET", s, "",
       "", ""},
      {"getState", [](GoAgentRestService& r) { EXPECT_EQ(runSync(r.getState(kId)).status, QStringLiteral("idle")); },
       "GET", s + "/state", "", "", ""},
      {"getState readonly", [](GoAgentRestService& r) { runSync(r.getState(kId, true)); }, "GET",
       s + "/state?readonly=true", "", "", ""},
      {"getMessages", [](GoAgentRestService& r) { EXPECT_TRUE(runSync(r.getMessages(kId)).isEmpty()); }, "GET",
       s + "/messages?readonly=true", "", "", ""},
      {"sendMessage",
       [](GoAgentRestService& r) {
         // The text, the metadata and the agent type travel in that order in the body, although
         // the agent type is passed before the metadata.
         const QueueMessageResult result =
             runSync(r.sendMessage(kId, QStringLiteral("Check the roof"), AgentType::build, Json{{"screen", "photos"}}));
         EXPECT_EQ(result.status, QStringLiteral("accepted"));
       },
       "POST", s + "/messages", R"({"content":"Check the roof","metadata":{"screen":"photos"},"agent":"build"})",
       "Sending message to agent", "Message sent to agent"},
      {"answerQuestion", [](GoAgentRestService& r) { runSync(r.answerQuestion(kId, QStringLiteral("Kitchen"))); }, "POST",
       s + "/answer", R"({"answer":"Kitchen"})", "Answering agent question", "Question answered"},
      {"resolvePermission",
       [](GoAgentRestService& r) {
         runSync(r.resolvePermission(kId, QStringLiteral("approve"), QStringLiteral("p1"), QStringLiteral("bash:ls")));
       },
       "POST", s + "/permission", R"({"id":"p1","decision":"approve","rule":"bash:ls"})",
       "Resolving permission request", "Permission resolved"},
      {"resolvePermission without rule",
       [](GoAgentRestService& r) {
         runSync(r.resolvePermission(kId, QStringLiteral("deny"), QStringLiteral("p2"), QString()));
       },
       "POST", s + "/permission", R"({"id":"p2","decision":"deny"})", "Resolving permission request",
       "Permission resolved"},
      {"executeCommand",
       [](GoAgentRestService& r) { EXPECT_EQ(runSync(r.executeCommand(kId, QStringLiteral("compact")))["success"], true); },
       "POST", s + "/command", R"({"command":"compact"})", "Executing session command", "Command executed"},
      {"cancelOperation", [](GoAgentRestService& r) { runSync(r.cancelOperation(kId)); }, "POST", s + "/command",
       R"({"command":"cancel"})", "Executing session command", "Command executed"},
      {"executeSlashCommand",
       [](GoAgentRestService& r) {
         EXPECT_EQ(runSync(r.executeSlashCommand(kId, QStringLiteral("/status")))["command"], "status");
       },
       "POST", s + "/slash-command", R"({"input":"/status"})", "Executing slash command", ""},
      {"deleteQueuedMessage",
       [](GoAgentRestService& r) { EXPECT_FALSE(runSync(r.deleteQueuedMessage(kId, QStringLiteral("q/9")))); }, "DELETE",
       s + "/queue/q%2F9", "", "Dequeuing message", ""},
      {"setAutoAnswer", [](GoAgentRestService& r) { runSync(r.setAutoAnswer(kId, true)); }, "POST", s + "/auto-answer",
       R"({"enabled":true})", "", "Auto-answer set to true", false},
      {"getCompletion",
       [](GoAgentRestService& r) {
         // The service sends an empty suffix along with the prefix. The expected text begins with
         // a space because it continues the prefix directly.
         EXPECT_EQ(runSync(r.getCompletion(kId, QStringLiteral("Summarise the"))), QStringLiteral(" damage found so far"));
       },
       "POST", s + "/completion", R"({"prefix":"Summarise the","suffix":""})", "", "", false},
      {"getSuggestions", [](GoAgentRestService& r) { EXPECT_FALSE(runSync(r.getSuggestions(kId)).isEmpty()); }, "GET",
       s + "/suggestions", "", "", "", false},
      {"listSlashCommands",
       [](GoAgentRestService& r) {
         const auto commands = runSync(r.listSlashCommands());
         // A fatal check, because the next line reads the first element. It ends only this lambda,
         // and the loop then goes on to compare the request.
         ASSERT_FALSE(commands.isEmpty());
         EXPECT_EQ(commands[0].name, QStringLiteral("help"));
       },
       "GET", "/go-api/agent/slash-commands", "", "", "", false},
      {"listSessionsByAssessment",
       [](GoAgentRestService& r) {
         const auto sessions = runSync(r.listSessionsByAssessment(QStringLiteral("a-1")));
         ASSERT_EQ(sessions.size(), 1);
         EXPECT_EQ(sessions[0].sessionId, kId);
       },
       "GET", "/go-api/agent/sessions/by-assessment/a-1", "", "", ""},
  };
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    // Without this, requests from earlier rows would still be counted and the check for exactly
    // one would fail from the second row on.
    standin().clearRequests();
    (*logs)->discardBuffered();
    op.run(*service);
    const auto sent = standin().requests();
    // Exactly one request rules out hidden retries and extra lookups, and it makes reading sent[0]
    // below valid.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, op.method);
    // The target is compared as sent, still encoded. Comparing a decoded path would not show
    // whether the id stayed in one segment.
    EXPECT_EQ(sent[0].target, op.target);
    // Parsing and dumping again removes differences in spacing, but the result is still compared
    // as text, so the order of the fields in each row counts. An empty body is kept out of the
    // parser, which would throw on it.
    EXPECT_EQ(sent[0].body.empty() ? std::string() : Json::parse(sent[0].body).dump(), op.body);
    const std::string url = baseUrl().toStdString() + op.target;
    int callRecords = 0;
    // Both outcomes are counted, so a row with callRecord false also fails on a record marked as
    // failed.
    for (const char* outcome : {" - SUCCESS (", " - FAILED ("}) {
      for (const Json& r : (*logs)->bufferedRecords()) {
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test. Its result adds 0 or 1 to the count.
        callRecords += r.value("message", std::string()).rfind(std::string(op.method) + " " + url + outcome, 0) == 0;
      }
    }
    EXPECT_EQ(callRecords, op.callRecord ? 1 : 0);
    // Looks at the first character: an empty text means the row makes no claim about this message,
    // not that the message must be absent.
    if (*op.logBefore) {
      EXPECT_EQ(logged(op.logBefore).size(), 1u);
    }
    if (*op.logAfter) {
      const auto after = logged(op.logAfter);
      ASSERT_EQ(after.size(), 1u);
      if (std::string(op.name) != "setAutoAnswer") {
        // The duration is text made of digits only. If the field is missing, the default x fails
        // the digit check, so its absence is noticed.
        const std::string duration = after[0].value("duration", std::string("x"));
        EXPECT_EQ(duration.find_first_not_of("0123456789"), std::string::npos) << duration;
      }
    }
    EXPECT_EQ(allReports(), 0);
  }
  // The two stream addresses are only built here, not requested. They follow the same encoding
  // rule: the space in "a 1" becomes %20, and the read-only flag becomes a query.
  EXPECT_EQ(service->getStreamUrl(kId, true), baseUrl() + QStringLiteral("/go-api/agent/sessions/s%2F1%3Fx/stream?readonly=true"));
  EXPECT_EQ(service->getAssessmentStreamUrl(QStringLiteral("a 1")),
            baseUrl() + QStringLiteral("/go-api/agent/sessions/by-assessment/a%201/stream"));
}

// Covers the fields inside the log records, where the table above checks only their messages.
TEST_F(GoAgentRestServiceTest, TheLogRecordsNameWhatWasSent) {
  runSync(service->createSession(AgentType::build));
  const auto created = logged("Creating agent session");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].value("agentType", std::string()), "build");
  // Options that were not given are left out of this record altogether, whereas the record after
  // success writes "none" for the skill. Code that reads the logs has to handle both forms.
  EXPECT_FALSE(created[0].contains("skill"));
  EXPECT_FALSE(created[0].contains("eventUid"));
  EXPECT_EQ(created[0].value("endpoint", std::string()), agentUrl("/sessions"));
  EXPECT_EQ(logged("Agent session created successfully")[0].value("skill", std::string()), "none");
  // Unset options are missing from the body as well, not sent as null or empty text. The latest
  // matching request is the one inspected.
  EXPECT_EQ(standin().requests("POST", "/go-api/agent/sessions").back().jsonBody().dump(), R"({"agent_type":"build"})");

  runSync(service->sendMessage(kId, QStringLiteral("Héllo"), AgentType::plan));
  const auto sending = logged("Sending message to agent");
  // The length counts characters of the QString, not bytes: Héllo has 5 characters but takes 6
  // bytes in UTF-8.
  EXPECT_EQ(sending[0].value("contentLength", std::string()), "5");
  EXPECT_EQ(sending[0].value("agentType", std::string()), "plan");
  EXPECT_EQ(logged("Message sent to agent")[0].value("status", std::string()), "accepted");
  // This lookup takes the path with the id decoded, s/1?x, unlike the target field in the table
  // test, which holds s%2F1%3Fx. An encoded path here would not describe the same thing.
  EXPECT_EQ(standin().requests("POST", "/go-api/agent/sessions/s/1?x/messages").back().jsonBody().dump(),
            R"({"content":"Héllo","agent":"plan"})");
}

// A 4xx and a 5xx the stand-in injects: the operation's prefix and the service's answer, the true
// status, one call record marked failed and one report.
TEST_F(GoAgentRestServiceTest, ARefusedCallFailsWithItsPrefixAndStatusAfterOneReport) {
  // The bodies differ per status, so a message carried over from an earlier case would show up as
  // a mismatch.
  const struct {
    int status;
    const char* body;
  } cases[] = {{409, R"({"error":"busy","code":"CONFLICT"})"}, {503, R"({"error":"down","code":"UNAVAILABLE"})"},
               {401, R"({"error":"who","code":"UNAUTHORIZED"})"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    (*logs)->discardBuffered();
    // With -1 the refusal stays until clearFaults, so a repeated attempt could not slip through
    // and turn the call into a success.
    standin().injectStatus("GET", "/go-api/agent/sessions/.*/state", c.status, c.body, -1);
    try {
      runSync(service->getState(kId));
      ADD_FAILURE() << "a refused call succeeded";
    } catch (const ApiException& e) {
      // Catching the exception by hand gives access to its status and message, which a plain check
      // for a throw would not.
      EXPECT_EQ(e.status(), c.status);
      // The reply body is appended unparsed. For 409 the whole message is: Failed to get state:
      // {"error":"busy","code":"CONFLICT"}.
      EXPECT_EQ(e.message(), QStringLiteral("Failed to get state: ") + QString::fromUtf8(c.body));
    }
    standin().clearFaults();
    const std::string url = agentUrl("/sessions/" + kEncoded + "/state");
    // The report is looked up by the encoded address, and exactly one is allowed: the same failure
    // must not be reported again on its way up to the caller.
    EXPECT_EQ(reports(url), 1);
    EXPECT_EQ(logged("GET " + url + " - FAILED (" + std::to_string(c.status) + ")").size(), 1u);
  }

  // The same rule through an operation of another kind.
  (*logs)->discardBuffered();
  // No count is given, so one request is refused. A second attempt would get through, and the
  // expected exception would then not appear.
  standin().injectStatus("POST", "/go-api/agent/sessions/.*/messages", 500, R"({"error":"x"})");
  EXPECT_THROW(runSync(service->sendMessage(kId, QStringLiteral("Hi"), AgentType::build)), ApiException);
  // One attempt only: a message is never sent twice.
  EXPECT_EQ(standin().requests("POST", "/go-api/agent/sessions/s/1?x/messages").size(), 1u);
  EXPECT_EQ(reports(agentUrl("/sessions/" + kEncoded + "/messages")), 1);
}

// Goes through the replies that are not plain successes and fixes which of them become an empty
// result, which become a default and which become an exception.
TEST_F(GoAgentRestServiceTest, TheLenientOperationsAndTheReplyShapes) {
  // Completion and suggestions swallow every failure and report nothing.
  standin().injectStatus("*", "/go-api/agent/sessions/.*/(completion|suggestions)", 500, {}, -1);
  // A failed completion gives an empty string, so the caller cannot tell a failure from having
  // nothing to suggest.
  EXPECT_EQ(runSync(service->getCompletion(kId, QStringLiteral("Sum"))), QString());
  EXPECT_TRUE(runSync(service->getSuggestions(kId)).isEmpty());
  standin().clearFaults();
  // Completion is a POST and suggestions a GET, so the route is replaced for both methods. The
  // reply is now a 200 with an empty object, and the missing fields must give the same empty
  // results as the failures did.
  for (const char* method : {"GET", "POST"}) {
    standin().overrideRoute(method, "/go-api/agent/sessions/.*/(completion|suggestions)",
                            [](const standin::Request&, standin::Response& res, const standin::Params&) {
                              standin::StandinServer::sendJson(res, 200, Json::object());
                            });
  }
  EXPECT_EQ(runSync(service->getCompletion(kId, QStringLiteral("Sum"))), QString());
  EXPECT_TRUE(runSync(service->getSuggestions(kId)).isEmpty());
  EXPECT_EQ(allReports(), 0);

  // An empty 2xx answer: a message counts as accepted, a command cannot be read.
  standin().overrideRoute("POST", "/go-api/agent/sessions/.*/(messages|command)",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.status = 200;
                          });
  const QueueMessageResult sent = runSync(service->sendMessage(kId, QStringLiteral("Hi"), AgentType::build));
  EXPECT_EQ(sent.status, QStringLiteral("accepted"));
  // With no body to read, the position falls back to 0, while a message that really is queued
  // starts at 1.
  EXPECT_EQ(sent.position, 0);
  // A command's caller needs the reply itself, so an empty one raises TypeError even though the
  // status was 200, and the failure is reported once.
  EXPECT_THROW(runSync(service->executeCommand(kId, QStringLiteral("compact"))), TypeError);
  EXPECT_EQ(reports(agentUrl("/sessions/" + kEncoded + "/command")), 1);

  // Catalogue entries that are not objects are skipped; a missing list is empty.
  standin().overrideRoute("GET", "/go-api/agent/slash-commands",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            standin::StandinServer::sendJson(res, 200, Json{{"commands", {1, {{"name", "help"}}, "x"}}});
                          });
  // The list holds the number 1, one object and the text x, so a single command remains.
  EXPECT_EQ(runSync(service->listSlashCommands()).size(), 1);

  // Empty ids are refused before anything is sent.
  standin().clearRequests();
  // Earlier calls in this test did send requests, so the record is cleared first. The final check
  // for an empty list then speaks only for these three calls.
  EXPECT_THROW(runSync(service->getState(QString())), ArgumentError);
  EXPECT_THROW(runSync(service->deleteQueuedMessage(kId, QString())), ArgumentError);
  // Called without runSync because the address is built at once and the exception comes straight
  // from the call.
  EXPECT_THROW(service->getStreamUrl(QString()), ArgumentError);
  EXPECT_TRUE(standin().requests().empty());
}

// First shows how messages queue behind a running turn, then what a second user may do, and last
// how the service answers malformed input. The steps depend on order, as the role is granted
// halfway through.
TEST_F(GoAgentRestServiceTest, QueuedMessagesAndWhoMayReadASession) {
  // A long first step keeps the turn running while more messages arrive.
  standin().agent().enqueueTurn({{"thinking", Json{{"content", "slow"}}, std::chrono::milliseconds(3000)}});
  EXPECT_EQ(runSync(service->sendMessage(kId, QStringLiteral("First"), AgentType::build)).status,
            QStringLiteral("accepted"));
  const QueueMessageResult second = runSync(service->sendMessage(kId, QStringLiteral("Second"), AgentType::build));
  // Fatal on failure, because the queue id is dereferenced below and is expected only for a queued
  // message.
  ASSERT_TRUE(second.isQueued());
  EXPECT_EQ(second.position, 1);
  EXPECT_TRUE(runSync(service->deleteQueuedMessage(kId, *second.queueId)));
  // The same id a second time gives false: removing a message that is already gone is an ordinary
  // answer, not an error.
  EXPECT_FALSE(runSync(service->deleteQueuedMessage(kId, *second.queueId)));
  // Stops the first turn, whose scripted step would otherwise keep it running for 3000 ms.
  runSync(service->cancelOperation(kId));

  // Another user sees the session only read-only and only with a role on its assessment.
  GoAgentRestService other(clientFor("user-2"));
  // Turns a call into a status number: 200 if it returns, the exception's status if it throws
  // ApiException. Any other exception passes through and fails the test.
  const auto status = [](const std::function<void()>& call) {
    try {
      call();
      return 200;
    } catch (const ApiException& e) {
      return e.status();
    }
  };
  // Without a role the session looks as if it did not exist (404), while the assessment's list is
  // openly forbidden (403).
  EXPECT_EQ(status([&] { runSync(other.getState(kId, true)); }), 404);
  EXPECT_EQ(status([&] { runSync(other.listSessionsByAssessment(QStringLiteral("a-1"))); }), 403);
  // The only change between the two groups of checks, so the move from 404 and 403 to 200 comes
  // from the role alone.
  giveRole("user-2", "a-1");
  EXPECT_EQ(status([&] { runSync(other.getState(kId, true)); }), 200);
  // The role gives reading only. The same state call without the read-only flag is still answered
  // with 404, and so is sending a message.
  EXPECT_EQ(status([&] { runSync(other.getState(kId)); }), 404);
  EXPECT_EQ(status([&] { runSync(other.sendMessage(kId, QStringLiteral("Hi"), AgentType::build)); }), 404);
  EXPECT_EQ(status([&] { runSync(other.listSessionsByAssessment(QStringLiteral("a-1"))); }), 200);

  // Malformed bodies are refused with the service's error shape.
  const auto reply = testsupport::httpProbe("POST", url("/go-api/agent/sessions"), "{oops",
                                            {{"Authorization", "Bearer " + signedToken(60).toUtf8()}});
  // The request goes through a raw probe because the service builds its bodies from JSON values
  // and would not send a broken one. A valid token is attached so that the body is what gets
  // refused.
  EXPECT_EQ(reply.status, 400);
  const Json error = Json::parse(reply.body.toStdString());
  EXPECT_TRUE(error.contains("error") && error.contains("code"));
  // An unknown session gives the signed-in user a 404, the same status a session hidden from
  // another user gives.
  EXPECT_EQ(status([&] { runSync(service->getSession(QStringLiteral("nobody"))); }), 404);
}

}  // namespace
