#include <gtest/gtest.h>

#include "brenk_common/ai/ai_service_factory.h"
#include "brenk_common/ai/prompt_config_service.h"
#include "tests/brenk_common/ai/session_access_fixture.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::runSync;

namespace {

// Prompts are written as JSON text, so a key left out of the literal is really absent, as
// modelSetting is in one case below.
Prompt promptFrom(const char* text) { return Prompt::fromJson(Json::parse(text)); }

// gtest builds a new fixture for each test, so no test works with the PromptConfigService object
// of another.
class PromptConfigTest : public gatewaytest::SessionAccessTest {
 protected:
  PromptConfigService prompts;
};

}  // namespace

TEST_F(PromptConfigTest, TaskTypeFollowsThePromptName) {
  // Words in the name decide, whatever their case, order or padding: "measurement of image" still
  // gives IMAGE_MEASUREMENT. "  Image REWRITE " shows that "image" alone doesn't make an image
  // task, and a name with none of the known words falls back to AGENT_CHAT.
  const std::pair<const char*, const char*> cases[] = {
      {"image_measurement", "IMAGE_MEASUREMENT"}, {"rewrite_prompt", "TEXT_REWRITE"},
      {"image_process_prompt", "IMAGE_PROCESS"},  {"claim_summary", "AGENT_CHAT"},
      {"  Image REWRITE ", "TEXT_REWRITE"},       {"measurement of image", "IMAGE_MEASUREMENT"},
  };
  for (const auto& [name, type] : cases) {
    EXPECT_EQ(PromptConfigService::usageTaskTypeForPrompt(QString::fromLatin1(name)), type) << name;
  }
}

TEST_F(PromptConfigTest, ModelSettingsBecomeAServiceConfig) {
  // The setting's name is blank, so the model comes from modelName with its spaces trimmed. The
  // prompt gives no temperature, which leaves the default of 1.0, printed as "1" by toString.
  const Prompt byModelName = promptFrom(
      R"({"id":"p1","name":"rewrite_prompt","modelSetting":{"id":"m","name":"  ","modelName":" gpt-x ","modelType":"CHAT"}})");
  EXPECT_TRUE(PromptConfigService::validatePromptForAI(byModelName));
  const AIServiceConfig config = prompts.buildServiceConfig(byModelName);
  EXPECT_EQ(config.model, "gpt-x");
  EXPECT_EQ(config.temperature, 1.0);
  EXPECT_EQ(config.toString(), "AIServiceConfig(provider: v1, model: gpt-x, temp: 1)");

  const Prompt noSetting = promptFrom(R"({"id":"p2","name":"claim_summary"})");
  EXPECT_FALSE(PromptConfigService::validatePromptForAI(noSetting));
  try {
    prompts.buildServiceConfig(noSetting);
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.message(), "Prompt \"claim_summary\" must have a modelSetting configured");
  }
  // With both names blank there is no model to send. Validation returns false for this, while
  // building the config throws.
  const Prompt blank = promptFrom(
      R"({"id":"p3","name":"x","modelSetting":{"id":"m","name":"","modelName":" ","modelType":"CHAT"}})");
  EXPECT_FALSE(PromptConfigService::validatePromptForAI(blank));
  EXPECT_THROW(prompts.buildServiceConfig(blank), ArgumentError);
  // The builder rejects the same prompt with a message of its own that names the prompt.
  AIServiceConfigBuilder builder(prompts);
  try {
    builder.buildFromPrompt(blank, access);
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.message(), "Invalid prompt configuration: x");
  }
}

TEST_F(PromptConfigTest, FactoryKeepsClientsByNameAndId) {
  AIServiceFactory factory(prompts);
  const Prompt first = promptFrom(
      R"({"id":"p1","name":"rewrite_prompt","modelSetting":{"id":"m","name":"fast","modelName":"f","modelType":"CHAT"}})");
  // A separate object with equal fields must find the same client, so the lookup goes by value and
  // not by address. newId differs only in its id, which is enough to get another client.
  Prompt again = first;
  Prompt newId = first;
  newId.id = QStringLiteral("p2");
  auto client = factory.createFromPrompt(first, access);
  EXPECT_EQ(factory.createFromPrompt(again, access), client);
  EXPECT_NE(factory.createFromPrompt(newId, access), client);
  // Making clients sends nothing; the first traffic comes from the chat calls below.
  EXPECT_TRUE(standin().requests().empty());

  // The built client asks the session for the token and user at the time of each request.
  runSync(client->getChatResponse({}, {}, QStringLiteral("hello")));
  userId = QStringLiteral("user-8");
  runSync(client->getChatResponse({}, {}, QStringLiteral("hello")));
  const auto sent = gatewayRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toStdString());
  EXPECT_EQ(sent[0].header("X-Kestrova-User-UID"), "user-7");
  EXPECT_EQ(sent[1].header("X-Kestrova-User-UID"), "user-8");
  EXPECT_EQ(sent[0].header("X-Kestrova-Task-Type"), "TEXT_REWRITE");
  // Here the setting has both names, and "fast" wins over the modelName "f".
  EXPECT_EQ(sent[0].body,
            R"({"model":"fast","messages":[{"role":"user","content":"hello"}],"temperature":1.0,"max_completion_tokens":2048})");
}

TEST_F(PromptConfigTest, PromptNameIsFetchedOncePerProcessAndFailuresAreNotKept) {
  AIServiceFactory factory(prompts);
  // The fault is meant for one request only, so the second lookup gets through to the stored
  // prompt.
  standin().injectStatus("GET", "/go-api/prompts/claim_summary", 404, "", 1);
  try {
    runSync(factory.createFromPromptName(QStringLiteral("claim_summary"), access));
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.message(), "Prompt not found: claim_summary");
  }
  auto client = runSync(factory.createFromPromptName(QStringLiteral("claim_summary"), access));
  EXPECT_EQ(runSync(factory.createFromPromptName(QStringLiteral("claim_summary"), access)), client);
  // Two fetches for three lookups: the one that failed and the one that succeeded. The third
  // lookup is answered from what the factory kept; had the failure been kept as well, the second
  // lookup would have failed too.
  EXPECT_EQ(promptRequests("claim_summary").size(), 2u);
  // The prompt itself stays cached too.
  EXPECT_TRUE(runSync(prompts.getPrompt(QStringLiteral("claim_summary"), access)));
  EXPECT_EQ(promptRequests("claim_summary").size(), 2u);
  EXPECT_EQ(promptRequests("claim_summary")[1].header("Authorization"), "Bearer " + token.toStdString());

  runSync(client->getChatResponse({}, {}, QStringLiteral("Summarise this claim")));
  EXPECT_EQ(gatewayRequests().at(0).header("X-Kestrova-Task-Type"), "AGENT_CHAT");
}
