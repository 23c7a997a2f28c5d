#include <gtest/gtest.h>

#include "brenk_common/api/api_error.h"
#include "brenk_common/config.h"
#include "brenk_common/models/prompt.h"
#include "brenk_common/models/prompt_history.h"
#include "tests/brenk_common/api/scripted_token_source.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using namespace brenk;
using standin::StandinServer;
using testsupport::runSync;

namespace {

// The prompt and history reads against the stand-in, with the retry waits recorded instead of slept.
class PromptService : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    Config::applyOverrides(Json{{"apiBaseUrl", baseUrl().toStdString()}});
    tokens_->cached = {signedToken()};
    HttpClientWrapper::Options options;
    // Completes at once, so a retried request adds no waiting time to the tests.
    options.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    client_ = std::make_unique<HttpClientWrapper>(tokens_, std::move(options));
  }
  void TearDown() override {
    client_.reset();
    Config::resetToBuildSettings();
    StandinTest::TearDown();
  }

  void answer(const std::string& pathPattern, int status, const std::string& body) {
    // The handler runs after answer has returned, so status and body are captured by value. A
    // later call for the same pattern takes the place of the earlier one, which the loops below
    // rely on.
    standin().overrideRoute("GET", pathPattern,
                            [status, body](const standin::Request&, standin::Response& res, const standin::Params&) {
                              res.status = status;
                              res.set_content(body, "application/json");
                            });
  }

  std::shared_ptr<testsupport::ScriptedTokenSource> tokens_ = std::make_shared<testsupport::ScriptedTokenSource>();
  std::unique_ptr<HttpClientWrapper> client_;
};

}  // namespace

TEST_F(PromptService, FetchesAPromptByName) {
  answer("/go-api/prompts/.*", 200, R"({"id":"p","name":"summary a/b","content":"Write","temperature":1})");
  // The name holds a space and a slash; unescaped, the slash would split it into two path
  // segments.
  const Prompt prompt = runSync(Prompt::getPrompt(*client_, QStringLiteral("summary a/b")));
  EXPECT_EQ(prompt.content, QStringLiteral("Write"));
  EXPECT_EQ(prompt.temperature, 1.0);
  const auto requests = standin().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/go-api/prompts/summary a/b");  // decoded by the server
  EXPECT_EQ(requests[0].header("Authorization").rfind("Bearer ", 0), 0u);

  // A 200 status is not enough: an empty body, a list and a prompt with nothing but an id all
  // fail.
  for (const char* body : {"", "[]", R"({"id":"p"})"}) {
    answer("/go-api/prompts/.*", 200, body);
    EXPECT_ANY_THROW(runSync(Prompt::getPrompt(*client_, QStringLiteral("x")))) << body;
  }
  answer("/go-api/prompts/.*", 404, R"({"error":"NOT_FOUND"})");
  EXPECT_THROW(runSync(Prompt::getPrompt(*client_, QStringLiteral("missing"))), ApiError);
}

TEST_F(PromptService, FetchesTwentyHistoryEntriesInTheServicesOrder) {
  // The newer entry h2 comes first in the reply and must stay first, since the order is the
  // service's.
  answer("/go-api/users/.*/prompt-history", 200,
         R"({"promptHistory":[{"id":"h2","user":{"id":"u"},"content":"b","usedAt":"2024-05-02T00:00:00Z"},)"
         R"({"id":"h1","user":{"id":"u"},"content":"a","usedAt":"2024-05-01T00:00:00Z"}]})");
  const QList<PromptHistory> history = runSync(PromptHistory::getUserHistory(*client_, QStringLiteral("u 1")));
  ASSERT_EQ(history.size(), 2);
  EXPECT_EQ(history[0].id, QStringLiteral("h2"));
  const auto requests = standin().requests();
  const auto& sent = requests.back();
  EXPECT_EQ(sent.path, "/go-api/users/u 1/prompt-history");
  EXPECT_EQ(sent.query, "limit=20");

  answer("/go-api/users/.*/prompt-history", 200, R"({})");
  // A reply without the promptHistory key means no entries, not an error.
  EXPECT_TRUE(runSync(PromptHistory::getUserHistory(*client_, QStringLiteral("u"))).isEmpty());
  // One bad entry fails the whole call instead of being skipped.
  for (const char* body : {"[]", R"({"promptHistory":[{"id":"h"}]})", R"({"promptHistory":[1]})"}) {
    answer("/go-api/users/.*/prompt-history", 200, body);
    EXPECT_ANY_THROW(runSync(PromptHistory::getUserHistory(*client_, QStringLiteral("u")))) << body;
  }
}
