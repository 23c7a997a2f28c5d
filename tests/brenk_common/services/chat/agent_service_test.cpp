#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "brenk_common/api/api_error.h"
#include "brenk_common/config.h"
#include "brenk_common/services/chat/agent_service.h"
#include "tests/brenk_common/api/scripted_token_source.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using namespace brenk;
using testsupport::runSync;

namespace {

// Assessment runs against the stand-in through a plain signed-in client, with the test's log buffer.
class AgentServiceTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since baseUrl() and standin() used below are provided by
    // it.
    StandinTest::SetUp();
    Config::applyOverrides(Json{{"apiBaseUrl", baseUrl().toStdString()}});
    tokens_->cached = {signedToken()};
    HttpClientWrapper::Options options;
    // Replaces the pause between attempts with a coroutine that finishes at once, so a failing
    // call does not slow the test down.
    options.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    service_ = std::make_unique<AgentService>(std::make_shared<HttpClientWrapper>(tokens_, std::move(options)));
    // The space in the id is deliberate: it shows whether the id is encoded when it becomes part
    // of the path.
    standin().store().put("assessments", "a 1", Json{{"id", "a 1"}, {"name", "Storm damage"}});
    logs_ = std::make_unique<testsupport::ScopedLogBuffer>();
  }
  // Takes things down in the reverse order of SetUp. The configuration is static state, so without
  // the reset a later test would inherit this fixture's server address.
  void TearDown() override {
    logs_.reset();
    service_.reset();
    Config::resetToBuildSettings();
    StandinTest::TearDown();
  }

  // Runs the coroutine to its end and returns its result. An exception from the service comes out
  // of this call, which the EXPECT_THROW checks rely on.
  QString start(std::optional<QString> category, std::optional<QString> prompt, const QString& id = "a 1") {
    return runSync(service_->runAssessmentInChat(id, std::move(category), std::move(prompt)));
  }
  // Compares the whole message and keeps the buffer's order, so the nth entry belongs to the nth
  // matching call. The empty default lets records without a message be passed over.
  std::vector<Json> logged(const std::string& message) const {
    std::vector<Json> out;
    for (const Json& r : (*logs_)->bufferedRecords()) {
      if (r.value("message", std::string()) == message) out.push_back(r);
    }
    return out;
  }
  // Reports of a failed call of the run address to the central error handler.
  int reports() const {
    int n = 0;
    for (const Json& r : (*logs_)->bufferedRecords()) {
      // The comparison adds 1 or 0. Both the context with the full address and the error type must
      // match, so failures of other addresses are not counted.
      n += r.value("context", std::string()) == "API Error: " + runUrl() && r.value("errorType", std::string()) == "API";
    }
    return n;
  }
  std::string runUrl() const { return baseUrl().toStdString() + "/go-api/assessment/a%201/run"; }

  std::shared_ptr<testsupport::ScriptedTokenSource> tokens_ = std::make_shared<testsupport::ScriptedTokenSource>();
  std::unique_ptr<AgentService> service_;
  std::unique_ptr<testsupport::ScopedLogBuffer> logs_;
};

TEST_F(AgentServiceTest, SendsCategoryAndPromptOnlyWhenNotEmptyAndAnswersTheNewSession) {
  const std::optional<QString> none;
  // An absent value and an empty one must give the same body, {}, with no empty keys. The last row
  // adds quotation marks to check that the prompt is escaped.
  const struct {
    std::optional<QString> category;
    std::optional<QString> prompt;
    const char* body;
  } cases[] = {
      {none, none, "{}"},
      {QString(), QString(), "{}"},
      {QStringLiteral("DAMAGE"), none, R"({"category":"DAMAGE"})"},
      {none, QStringLiteral("Look at the roof"), R"({"customPrompt":"Look at the roof"})"},
      {QStringLiteral("TENDER"), QStringLiteral("Scope \"all\" rooms"), R"({"category":"TENDER","customPrompt":"Scope \"all\" rooms"})"},
  };
  for (const auto& c : cases) {
    // Forgets the previous row's request, so that the count of one below speaks for this row
    // alone.
    standin().clearRequests();
    const QString session = start(c.category, c.prompt);
    const auto sent = standin().requests("POST", "/go-api/assessment/a 1/run");
    ASSERT_EQ(sent.size(), 1u) << c.body;
    // Parsing and dumping again removes differences in spacing before the bodies are compared.
    EXPECT_EQ(json::parse(sent[0].body).dump(), c.body);
    // The lookup above uses the decoded path, while the raw target shows the encoding as sent.
    // Searching with rfind from position 0 is a test for a prefix.
    EXPECT_EQ(sent[0].target.rfind("/go-api/assessment/a%201/run", 0), 0u);
    // The stand-in opened that session for the run and kept what was sent.
    const auto run = standin().store().findBy("assessment-runs", "session_id", Json(session.toStdString()));
    ASSERT_EQ(run.size(), 1u) << c.body;
    EXPECT_EQ(run[0]["assessmentId"], "a 1");
    EXPECT_TRUE(standin().store().get("agent-sessions", session.toStdString()));
  }
  EXPECT_EQ(reports(), 0);
}

TEST_F(AgentServiceTest, LogsTheStartTheCallTheDispatchAndTheDuration) {
  // Three calls, with empty, absent and filled values, in the order of the indices 0, 1 and 2 used
  // below.
  start(QString(), QString());
  start(std::nullopt, std::nullopt);
  const QString session = start(QStringLiteral("DAMAGE"), QStringLiteral("roof"));

  const auto starts = logged("Starting assessment run in chat");
  ASSERT_EQ(starts.size(), 3u);
  // Given but empty: still named in the start record, though the body is {}.
  EXPECT_EQ(starts[0].value("category", std::string("<none>")), "");
  // A text, not a boolean, and it tells that a prompt was passed, not that it had content.
  EXPECT_EQ(starts[0].value("hasCustomPrompt", std::string()), "true");
  EXPECT_EQ(starts[1].value("assessmentId", std::string()), "a 1");
  EXPECT_FALSE(starts[1].contains("category"));
  EXPECT_FALSE(starts[1].contains("hasCustomPrompt"));
  EXPECT_EQ(starts[2].value("category", std::string()), "DAMAGE");

  const auto dispatched = logged("Assessment run in chat dispatched");
  ASSERT_EQ(dispatched.size(), 3u);
  EXPECT_EQ(dispatched[2].value("sessionId", std::string()), session.toStdString());
  EXPECT_EQ(dispatched[2].value("assessmentId", std::string()), "a 1");
  // The default "x" makes a missing duration fail the digit check. The separate check for an empty
  // text is needed because an empty text holds no non-digit and would pass.
  const std::string duration = dispatched[2].value("duration", std::string("x"));
  EXPECT_FALSE(duration.empty());
  EXPECT_EQ(duration.find_first_not_of("0123456789"), std::string::npos) << duration;

  EXPECT_EQ(logged("POST " + runUrl() + " - SUCCESS (200)").size(), 3u);
  int metrics = 0;
  for (const Json& r : (*logs_)->bufferedRecords()) {
    if (r.value("metricName", std::string()) != "run_assessment_in_chat_duration") continue;
    ++metrics;
    EXPECT_EQ(r.value("unit", std::string()), "milliseconds");
    EXPECT_EQ(r.value("assessmentId", std::string()), "a 1");
    // The metric's value is stored under a key that repeats the metric's name, and it is a number,
    // unlike the textual duration above.
    EXPECT_TRUE(r.at("run_assessment_in_chat_duration").is_number());
  }
  EXPECT_EQ(metrics, 3);
}

TEST_F(AgentServiceTest, AReplyWithoutATextSessionIdFailsAndIsReportedOnce) {
  int expectedReports = 0;
  // Each reply has status 200, so the transport succeeds and the body alone is unusable: the id is
  // missing, null or a number, or the body is a list, a bare text or empty.
  for (const char* reply : {R"({})", R"({"session_id":null})", R"({"session_id":42})", R"(["s1"])", R"("s1")", ""}) {
    standin().overrideRoute("POST", "/go-api/assessment/.*/run",
                            [reply](const standin::Request&, standin::Response& res, const standin::Params&) {
                              res.status = 200;
                              res.set_content(reply, "application/json");
                            });
    EXPECT_THROW(start(QStringLiteral("DAMAGE"), std::nullopt), TypeError) << reply;
    // The buffer is not cleared between rows, so the expected total rises by one each time. A
    // second report for any reply would show at that row.
    EXPECT_EQ(reports(), ++expectedReports) << reply;
  }
  EXPECT_TRUE(logged("Assessment run in chat dispatched").empty());
}

TEST_F(AgentServiceTest, ARefusedRunReachesTheCallerUnchangedAfterOneReport) {
  // An unknown assessment: the service's 404 as the client maps it.
  try {
    runSync(service_->runAssessmentInChat(QStringLiteral("gone"), std::nullopt, std::nullopt));
    // Without this line a call that wrongly succeeded would leave the try block and pass
    // unnoticed.
    ADD_FAILURE() << "a run of an unknown assessment succeeded";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.code(), QStringLiteral("HTTP_404"));
  }
  standin().injectStatus("POST", "/go-api/assessment/a 1/run", 500, R"({"error":"agent down","code":"INTERNAL"})");
  EXPECT_THROW(start(std::nullopt, std::nullopt), ApiError);
  // The earlier 404 concerned the id "gone" and so another address; the count covers the injected
  // 500 alone.
  EXPECT_EQ(reports(), 1);
  // A POST that reached the service is not sent again.
  EXPECT_EQ(standin().requests("POST", "/go-api/assessment/a 1/run").size(), 1u);
  // An empty id is refused with an ArgumentError before anything is sent, as the empty request
  // list below confirms.
  EXPECT_THROW(start(std::nullopt, std::nullopt, QString()), ArgumentError);
  EXPECT_EQ(standin().requests("POST", "/go-api/assessment//run").size(), 0u);
}

}  // namespace
