/*
 * Checks reading, writing and refusal for Usage and Prompt, using the shared helpers of
 * record_test_support.h. Inputs are parsed, read into a record and dumped again, then compared as
 * text, so key order, omitted keys and the spelling of reals are all pinned. The failure tables
 * pair an input with the kind of error expected, and a lambda names the reader to run.
 */
#include "brenk_common/models/prompt.h"
#include "brenk_common/models/usage.h"
#include "record_test_support.h"

using namespace brenk;
using namespace recordtest;

TEST(Usage, ReadsAndWritesInItsOwnKeyOrder) {
  const RoundTrip cases[] = {
      // "reasoning" comes after the dates; "deletedAt" is neither read nor written.
      {R"({"reasoning":"r","updatedAt":"2024-05-01T10:00:00Z","id":"u1","cost":0.25,"inputTokens":10,
          "deletedAt":"2024-05-02T00:00:00Z","createdAt":"2024-05-01T09:30:00Z","modelName":"m","taskType":"t"})",
       R"({"id":"u1","inputTokens":10,"cost":0.25,"taskType":"t","modelName":"m","createdAt":"2024-05-01T09:30:00.000Z","updatedAt":"2024-05-01T10:00:00.000Z","reasoning":"r"})"},
      // Reals take integers as reals; an absent cost is not written.
      {R"({"id":"u2","cost":0,"duration":3,"temperature":1})", R"({"id":"u2","duration":3.0,"cost":0.0,"temperature":1.0})"},
      {R"({"id":"u3","cacheCreationInputTokens":1,"cacheReadInputTokens":2,"outputTokens":4,"maxTokens":5,"thinkingBudget":6})",
       R"({"id":"u3","cacheCreationInputTokens":1,"cacheReadInputTokens":2,"outputTokens":4,"maxTokens":5,"thinkingBudget":6})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(Usage::fromJson(parse(c.in)).toJson()), c.out) << c.in;

  // A cost of 0 must stay distinct from no cost: the optional is set and holds 0.0.
  const Usage u = Usage::fromJson(parse(R"({"id":"u1","cost":0})"));
  ASSERT_TRUE(u.cost.has_value());
  EXPECT_EQ(*u.cost, 0.0);
  EXPECT_FALSE(Usage::fromJson(parse(R"({"id":"u1","deletedAt":"2024-01-01"})")).deletedAt.has_value());
  EXPECT_EQ(u["cost"].toDouble(), 0.0);

  // Integers do not accept reals, so inputTokens 12.0 fails although its value is whole, while a
  // real field does accept an integer. Date text that cannot be read is a format error, not a type
  // error.
  expectFailures({{R"({"cost":1})", Failure::type},
                  {R"({"id":null})", Failure::type},
                  {R"({"id":"u","inputTokens":12.0})", Failure::type},
                  {R"({"id":"u","cost":"0.25"})", Failure::type},
                  {R"({"id":"u","taskType":5})", Failure::type},
                  {R"({"id":"u","createdAt":"soon"})", Failure::format},
                  {R"([1])", Failure::type}},
                 [](const Json& j) { return Usage::fromJson(j); });
}

TEST(Prompt, ReadsModelSettingAndWritesInOrder) {
  // The nested setting sends a createdAt that is neither kept nor written back, whereas the
  // prompt's own deletedAt survives the round trip. A thinkingBudget of 0 counts as set and is
  // written. Temperature 1 and cost 3 become 1.0 and 3.0.
  const Prompt p = Prompt::fromJson(parse(
      R"({"id":"p1","name":"rewrite_prompt","content":"Rewrite","temperature":1,"maxTokens":400,"thinkingBudget":0,
          "deletedAt":"2024-05-03T00:00:00Z",
          "modelSetting":{"id":"m1","name":"","modelName":"gpt","modelType":"chat","useAzure":false,
                          "inputCostPerMillionTokens":3,"createdAt":"2024-05-01T00:00:00Z"}})"));
  EXPECT_EQ(p.temperature, 1.0);
  ASSERT_TRUE(p.modelSetting);
  EXPECT_FALSE(p.modelSetting->createdAt.has_value());
  EXPECT_EQ(p.model(), QStringLiteral("gpt"));  // an empty setting name falls back to the model name
  EXPECT_EQ(dump(p.toJson()),
            R"({"id":"p1","name":"rewrite_prompt","content":"Rewrite","modelSetting":{"id":"m1","name":"","modelName":"gpt","modelType":"chat","useAzure":false,"inputCostPerMillionTokens":3.0},"temperature":1.0,"thinkingBudget":0,"maxTokens":400,"deletedAt":"2024-05-03T00:00:00.000Z"})");
  // A null modelSetting reads as no setting, and a prompt with only its required keys writes
  // nothing more than those.
  EXPECT_FALSE(Prompt::fromJson(parse(R"({"id":"p","name":"n","modelSetting":null})")).modelSetting);
  EXPECT_EQ(dump(Prompt::fromJson(parse(R"({"id":"p","name":"n"})")).toJson()), R"({"id":"p","name":"n"})");

  // Both id and name are required. Errors inside the nested setting fail the whole prompt: one
  // case leaves out modelType, and the next adds it but gives useBedrock as text.
  expectFailures({{R"({"id":"p"})", Failure::type},
                  {R"({"name":"n"})", Failure::type},
                  {R"({"id":"p","name":null})", Failure::type},
                  {R"({"id":"p","name":"n","maxTokens":1.5})", Failure::type},
                  {R"({"id":"p","name":"n","modelSetting":"gpt"})", Failure::type},
                  {R"({"id":"p","name":"n","modelSetting":{"id":"m","name":"a","modelName":"b"}})", Failure::type},
                  {R"({"id":"p","name":"n","modelSetting":{"id":"m","name":"a","modelName":"b","modelType":"c","useBedrock":"yes"}})",
                   Failure::type},
                  {R"({"id":"p","name":"n","updatedAt":"31/12/2024"})", Failure::format}},
                 [](const Json& j) { return Prompt::fromJson(j); });
}
