/*
 * Runs RewriteService from a stored prompt to the rewritten text. forCurrentUser reads the prompt
 * and gets a token to build the client, and rewriteText then sends one gateway request with the
 * prompt's content as the system message, reporting its steps through a callback. A test must
 * therefore store its prompt before building the service. Later changes to the session or the
 * store show what is looked up again for each rewrite.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "brenk_common/ai/rewrite_service.h"
#include "brenk_common/api/api_error.h"
#include "tests/brenk_common/ai/session_access_fixture.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::runSync;

namespace {

// The extra text is put in just before the closing brace, so it must start with a comma, as in
// ,"maxTokens":300. Without it the prompt has no temperature, token limit or thinking budget.
Json promptJson(const char* extra = "") {
  std::string text = R"({"id":"pr-1","name":"rewrite_prompt","content":"Make it clear.",)"
                     R"("modelSetting":{"id":"m","name":"writer","modelName":"w-1","modelType":"CHAT"})";
  text += extra;
  text += "}";
  return Json::parse(text);
}

class RewriteServiceTest : public gatewaytest::SessionAccessTest {
 protected:
  template <typename T>
  std::string failureText(QCoro::Task<T> task) {
    // Turns whatever the task throws into text, so a test can compare the kind of error and its
    // message in one string. The task is moved in and used up; one that succeeds gives "no
    // failure", which then fails the comparison.
    try {
      runSync(std::move(task));
    } catch (...) {
      return errorText(std::current_exception()).toStdString();
    }
    return "no failure";
  }
};

}  // namespace

TEST_F(RewriteServiceTest, RewriteMakesOneGatewayCallAndReportsItsSteps) {
  storePrompt(promptJson());
  RewriteService service = runSync(RewriteService::forCurrentUser(access));
  EXPECT_EQ(tokens->refreshCalls, 1);
  // Building has already made requests of its own. They are dropped so that the count below, which
  // takes in all paths, covers rewriteText alone.
  standin().clearRequests();

  QStringList steps;
  const QString rewritten = runSync(
      service.rewriteText(QStringLiteral("  the  roof leaks "), [&steps](const QString& s) { steps << s; }));
  EXPECT_EQ(rewritten, "The roof leaks.");
  EXPECT_EQ(steps, (QStringList{"Using stored prompt...", "Building rewrite request...", "Rewriting text with AI...",
                                "Rewrite completed"}));
  const auto sent = standin().requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/v1/chat/completions");
  EXPECT_EQ(sent[0].header("X-Kestrova-Task-Type"), "TEXT_REWRITE");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toStdString());
  EXPECT_EQ(sent[0].body,
            R"({"model":"writer","messages":[{"role":"system","content":"Make it clear."},)"
            R"({"role":"user","content":"the  roof leaks"}],"temperature":1.0,"max_completion_tokens":2048})");
}

TEST_F(RewriteServiceTest, PromptSettingsReachTheRequest) {
  // These replace the defaults of 1.0 and 2048 seen in the plain request, and a budget of 100 is
  // the lowest that gives "medium" effort.
  storePrompt(promptJson(R"(,"temperature":0.25,"maxTokens":300,"thinkingBudget":100)"));
  RewriteService service = runSync(RewriteService::forCurrentUser(access));
  runSync(service.rewriteText(QStringLiteral("text")));
  const Json body = gatewayRequests().at(0).jsonBody();
  EXPECT_EQ(body["temperature"], 0.25);
  EXPECT_EQ(body["max_completion_tokens"], 300);
  EXPECT_EQ(body["reasoning_effort"], "medium");
}

TEST_F(RewriteServiceTest, ALateReplyFailsWithTheTimeOutAndStopsWaiting) {
  storePrompt(promptJson());
  // The limit is fixed when the service is built and then applies to its rewrites.
  RewriteService service = runSync(RewriteService::forCurrentUser(access, std::chrono::milliseconds(300)));
  // The reply is held at the stand-in until it stops: a call that waited for it would not end.
  standin().injectFault(standin::FaultKind::Hold, "POST", "/v1/chat/completions");
  QStringList steps;
  try {
    // Well under the default limit, so a call that kept to the default would not end in time.
    runSync(service.rewriteText(QStringLiteral("text"), [&steps](const QString& s) { steps << s; }), std::chrono::seconds(30));
    FAIL() << "no time-out";
  } catch (const TimeoutFailure& e) {
    EXPECT_EQ(e.message(), "Text rewrite timed out");
  }
  // The steps before the gateway call may have been reported, but the closing one must not follow
  // a time-out.
  EXPECT_FALSE(steps.contains("Rewrite completed"));
}

TEST_F(RewriteServiceTest, BuildingFailsWithThePromptsFault) {
  struct Case {
    const char* prompt;
    const char* text;
  };
  const Case cases[] = {
      {R"({"id":"a","name":"rewrite_prompt","content":"c"})", "Exception: Prompt \"rewrite_prompt\" missing modelSetting"},
      {R"({"id":"b","name":"rewrite_prompt","content":"c","modelSetting":{"id":"m","name":" ","modelName":"","modelType":"CHAT"}})",
       "Exception: Prompt \"rewrite_prompt\" missing model name"},
  };
  for (const Case& c : cases) {
    // Both cases use the same prompt name, so the earlier one has to go before the next is stored.
    standin().store().clear();
    storePrompt(Json::parse(c.prompt));
    EXPECT_EQ(failureText(RewriteService::forCurrentUser(access)), c.text);
  }
  storePrompt(promptJson());
  // The token source now has nothing to give, so building stops with a message about the token and
  // not about the prompt.
  tokens->cached = {std::nullopt};
  EXPECT_EQ(failureText(RewriteService::forCurrentUser(access)),
            "Exception: Failed to get access token for v1 LLM service");
}

TEST_F(RewriteServiceTest, ASignedOutUserSendsNothing) {
  storePrompt(promptJson());
  RewriteService service = runSync(RewriteService::forCurrentUser(access));
  // The user goes away only after the service is built. Building therefore succeeds, and the
  // missing id is noticed when the rewrite asks for it, before anything is sent.
  userId = std::nullopt;
  EXPECT_EQ(failureText(service.rewriteText(QStringLiteral("text"))),
            "OpenAIServiceError: User UID is required for LLM usage attribution (Code: AUTHENTICATION_FAILED, "
            "Status: null)");
  EXPECT_TRUE(gatewayRequests().empty());
}

TEST_F(RewriteServiceTest, APromptWithoutContentIsFetchedAgain) {
  storePrompt(promptJson());
  RewriteService service = runSync(RewriteService::forCurrentUser(access));
  Prompt empty = service.prompt();
  // Only the content is removed; the client and the other fields stay, so the name is still there
  // to fetch the prompt by.
  empty.content.reset();
  RewriteService refetching(service.client(), empty, access);
  QStringList steps;
  EXPECT_EQ(runSync(refetching.rewriteText(QStringLiteral("ok then"), [&steps](const QString& s) { steps << s; })),
            "Ok then.");
  EXPECT_EQ(steps.front(), "Fetching rewrite_prompt...");
  // The system text can only have come from the fetch, since the prompt handed in had none.
  EXPECT_EQ(gatewayRequests().at(0).jsonBody()["messages"][0]["content"], "Make it clear.");

  // The fetched content isn't kept between rewrites: the same service asks again and now meets a
  // prompt without content, which it reports as not found although the record exists.
  standin().store().clear();
  storePrompt(Json::parse(R"({"id":"x","name":"rewrite_prompt"})"));
  EXPECT_EQ(failureText(refetching.rewriteText(QStringLiteral("text"))), "Exception: Prompt \"rewrite_prompt\" not found");
}
