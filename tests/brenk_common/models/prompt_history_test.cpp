/*
 * Checks that a PromptHistory is read with its required keys and written with short references.
 * Nested user and assessment records may carry more on the way in, but just their ids go out
 * again. A second table leaves out or spoils one key per row and states which kind of failure must
 * follow.
 */
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/prompt_history.h"
#include "brenk_common/models/user.h"
#include "record_test_support.h"

using namespace brenk;
using namespace recordtest;

TEST(PromptHistory, ReadsRequiredKeysAndWritesReferencesById) {
  // The email and the assessment name are dropped on writing, and a null assessment is left out
  // like an absent one.
  const RoundTrip cases[] = {
      {R"({"id":"h","user":{"id":"u","email":"a@b.c"},"content":"Why?","usedAt":"2024-05-01T09:30:00Z"})",
       R"({"id":"h","user":{"id":"u"},"content":"Why?","usedAt":"2024-05-01T09:30:00.000Z"})"},
      {R"({"deletedAt":"2024-05-03T00:00:00Z","assessment":{"id":"a","name":"Roof"},"usedAt":"2024-05-01T09:30:00Z",
          "content":"c","user":{"id":"u"},"id":"h","createdAt":"2024-05-02T00:00:00Z"})",
       R"({"id":"h","user":{"id":"u"},"assessment":{"id":"a"},"content":"c","usedAt":"2024-05-01T09:30:00.000Z","createdAt":"2024-05-02T00:00:00.000Z","deletedAt":"2024-05-03T00:00:00.000Z"})"},
      {R"({"id":"h","user":{"id":"u"},"assessment":null,"content":"c","usedAt":"2024-05-01T09:30:00Z"})",
       R"({"id":"h","user":{"id":"u"},"content":"c","usedAt":"2024-05-01T09:30:00.000Z"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(PromptHistory::fromJson(parse(c.in)).toJson()), c.out) << c.in;

  // An empty usedAt gives a type failure, as a missing one does, while unreadable text gives a
  // format failure. An assessment may be absent, but one that is given needs an id.
  expectFailures({{R"({"user":{"id":"u"},"content":"c","usedAt":"2024-05-01"})", Failure::type},
                  {R"({"id":"h","content":"c","usedAt":"2024-05-01"})", Failure::type},
                  {R"({"id":"h","user":null,"content":"c","usedAt":"2024-05-01"})", Failure::type},
                  {R"({"id":"h","user":{"id":"u"},"usedAt":"2024-05-01"})", Failure::type},
                  {R"({"id":"h","user":{"id":"u"},"content":"c"})", Failure::type},
                  {R"({"id":"h","user":{"id":"u"},"content":"c","usedAt":""})", Failure::type},
                  {R"({"id":"h","user":{"id":"u"},"content":"c","usedAt":"2024-05-01","assessment":{"name":"x"}})", Failure::type},
                  {R"({"id":"h","user":{"id":"u"},"content":"c","usedAt":"later"})", Failure::format}},
                 [](const Json& j) { return PromptHistory::fromJson(j); });
}
