#include <gtest/gtest.h>

#include <QObject>
#include <string>

#include "brenk_common/api/api_error.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/providers/agent_operations_provider.h"
#include "kestrova/services/providers/prompt_history_provider.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/services/providers/holder_test_support.h"

using namespace brenk;
using namespace kestrova;

namespace {

constexpr const char* kRunPath = "/go-api/assessment/a1/run";

// SetUp creates the account and the assessment but signs nobody in; a test that needs a user calls
// signIn itself.
class AgentOperationsTest : public testsupport::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    addAccount(kAnn, "u-ann");
    standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Hail"}});
  }
  AgentOperationsController& operations() { return container().notifier(agentOperationsProvider); }
  // Read from the container at each call, so it gives the error of this moment and not a saved
  // copy.
  std::optional<QString> error() { return container().read(agentOperationsProvider).error; }
};

TEST_F(AgentOperationsTest, NobodySignedInFailsWithoutARequestAndKeepsTheText) {
  EXPECT_FALSE(error());
  const QString text =
      failure(operations().runAssessmentInChat(QStringLiteral("a1"), QStringLiteral("DAMAGE"), std::nullopt));
  EXPECT_EQ(text, QStringLiteral("Exception: User not authenticated"));
  EXPECT_EQ(error(), text);
  // No request was sent, so the sign-in is checked before the service is called.
  EXPECT_EQ(sent("POST", kRunPath), 0u);
}

TEST_F(AgentOperationsTest, EveryStartClearsTheErrorAndASuccessGivesTheSession) {
  signIn(kAnn);
  standin().injectStatus("POST", kRunPath, 500, R"({"error":"agent down"})");
  // The outer optional tells whether the listener has run, the inner one is the error it saw. Only
  // the first state after a reset is recorded, so a later state cannot hide what the start did.
  std::optional<std::optional<QString>> seenAtStart;
  QObject context;
  auto watch = container().listen(agentOperationsProvider, &context, [&](const AgentOperationState& state) {
    if (!seenAtStart) seenAtStart = state.error;
  });
  const std::exception_ptr refused =
      caught(operations().runAssessmentInChat(QStringLiteral("a1"), std::nullopt, QStringLiteral("roof only")));
  ASSERT_TRUE(refused);
  EXPECT_THROW(std::rethrow_exception(refused), ServerError);  // the service's failure, unchanged
  EXPECT_EQ(error(), errorText(refused));

  // The error of the refused start is still in the state here. Once the record is reset, an empty
  // error in the next state seen shows that the new start cleared it.
  seenAtStart.reset();
  const QString sessionId =
      run(operations().runAssessmentInChat(QStringLiteral("a1"), QStringLiteral("DAMAGE"), QStringLiteral("roof only")));
  ASSERT_TRUE(seenAtStart);
  EXPECT_FALSE(*seenAtStart);  // cleared as soon as the start began
  EXPECT_FALSE(error());
  EXPECT_FALSE(sessionId.isEmpty());
  const auto runs = standin().store().findBy("assessment-runs", "session_id", Json(sessionId.toStdString()));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]["userId"], "u-ann");
  EXPECT_EQ(runs[0]["category"], "DAMAGE");
  EXPECT_EQ(runs[0]["customPrompt"], "roof only");
  const auto posted = requests("POST", kRunPath);
  // One request for each start: the refused one was not repeated on its own.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1].header("Authorization"), "Bearer " + run(session().getAccessToken()).toStdString());
}

// A reply with status 200 is not enough. This body holds nothing but "sessionId", and the start
// fails with a text beginning "TypeError: ", which the state keeps word for word.
TEST_F(AgentOperationsTest, AReplyWithoutASessionIsAFailureKeptInTheState) {
  signIn(kAnn);
  standin().overrideRoute("POST", kRunPath, [](const standin::Request&, standin::Response& res, const standin::Params&) {
    res.status = 200;
    res.set_content(R"({"sessionId":"s1"})", "application/json");
  });
  auto watched = container().subscribe(agentOperationsProvider);  // kept and watched, as a screen holds it
  const QString text = failure(operations().runAssessmentInChat(QStringLiteral("a1"), std::nullopt, std::nullopt));
  EXPECT_TRUE(text.startsWith(QStringLiteral("TypeError: "))) << text.toStdString();
  EXPECT_EQ(error(), text);

  // The failure was Ann's: after her sign-out the next user starts without it.
  signOut();
  EXPECT_FALSE(error());
  addAccount(kBob, "u-bob");
  signIn(kBob);
  EXPECT_FALSE(error());
}

// The service must use the very client object that the shared provider gives out. After the
// sign-out, asking for the service throws, even though the earlier instance is still held here.
TEST_F(AgentOperationsTest, TheServiceIsMadeAgainWithTheSharedClient) {
  signIn(kAnn);
  auto hold = container().subscribe(agentServiceProvider);
  const std::shared_ptr<AgentService> first = run(container().future(agentServiceProvider));
  const auto client = run(container().future(httpClientProvider));
  EXPECT_EQ(first->http(), client);
  signOut();
  EXPECT_ANY_THROW(run(container().future(agentServiceProvider)));
}

// Ann's entries are stored oldest first, so the newest-first order expected later cannot come from
// the order of insertion. Bob's entry is the latest of the three and would stand at the top if the
// users' histories were mixed.
class PromptHistoryTest : public testsupport::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    addAccount(kAnn, "u-ann");
    addAccount(kBob, "u-bob");
    const struct {
      const char* id;
      const char* user;
      const char* content;
      const char* usedAt;
    } entries[] = {{"p1", "u-ann", "Check the gutters", "2026-12-01T10:00:00Z"},
                   {"p2", "u-ann", "Count the broken tiles", "2026-12-03T10:00:00Z"},
                   {"p3", "u-bob", "Bob's prompt", "2026-12-04T10:00:00Z"}};
    for (const auto& e : entries) {
      standin().store().put("prompt-history", e.id,
                            Json{{"id", e.id}, {"user", {{"id", e.user}}}, {"content", e.content}, {"usedAt", e.usedAt}});
    }
  }
  std::string historyPath() const { return "/go-api/users/u-ann/prompt-history"; }
};

TEST_F(PromptHistoryTest, SignedOutIsEmptyWithoutARequestAndASignInLoadsTheUsersHistory) {
  // Held for the whole test, so the history follows each sign-in and sign-out without being asked
  // to reload.
  auto hold = container().subscribe(promptHistoryProvider);
  EXPECT_TRUE(settled(promptHistoryProvider).value().isEmpty());
  EXPECT_EQ(sentMatching("GET", "/go-api/users/.*/prompt-history"), 0u);

  signIn(kAnn);
  // Waits for a list with entries, because the empty one from the signed-out time is also a
  // finished value and would end the wait too early.
  ASSERT_TRUE(testsupport::waitUntil([&] {
    const auto value = container().read(promptHistoryProvider);
    return !value.isLoading() && value.hasValue() && !value.value().isEmpty();
  }));
  const QList<PromptHistory> history = container().read(promptHistoryProvider).value();
  ASSERT_EQ(history.size(), 2);
  EXPECT_EQ(history[0].content, QStringLiteral("Count the broken tiles"));  // as the service orders them
  EXPECT_EQ(history[1].content, QStringLiteral("Check the gutters"));
  const auto asked = requests("GET", historyPath());
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().queryParam("limit"), "20");

  signOut();
  ASSERT_TRUE(testsupport::waitUntil([&] {
    const auto value = container().read(promptHistoryProvider);
    return !value.isLoading() && value.hasValue() && value.value().isEmpty();
  }));
}

TEST_F(PromptHistoryTest, AFailedLoadIsAnEmptyListAndAnErrorLine) {
  // Created before the load begins, so that the error line falls into the buffer.
  testsupport::ScopedLogBuffer logs;
  signIn(kAnn);
  // Enough refusals for every attempt of the shared client's retries.
  standin().injectStatus("GET", historyPath(), 500, R"({"error":"history down"})", 20);
  const auto value = settled(promptHistoryProvider);
  ASSERT_TRUE(value.hasValue());
  EXPECT_TRUE(value.value().isEmpty());
  // The number of attempts is left open, as it depends on the client's retries.
  EXPECT_GE(sent("GET", historyPath()), 1u);
  int lines = 0;
  for (const Json& r : logs->bufferedRecords()) {
    const std::string message = r.value("message", std::string());
    // Searching from position 0 only makes this a test for the prefix.
    if (message.rfind("Failed to load prompt history: ", 0) == 0) {
      ++lines;
      EXPECT_EQ(r.value("level", std::string()), "error");
      EXPECT_NE(message.find("ServerError"), std::string::npos) << message;
    }
  }
  // However many attempts were refused, the failed load is reported once.
  EXPECT_EQ(lines, 1);
}

}  // namespace
