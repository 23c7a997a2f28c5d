#include "brenk_common/models/activity.h"
#include "brenk_common/models/user.h"
#include "record_test_support.h"

using namespace brenk;
using namespace recordtest;

TEST(Activity, ReadsAndWritesInItsOwnKeyOrder) {
  const RoundTrip cases[] = {
      {R"({"id":"a"})", R"({"id":"a","action":"USER_REGISTERED"})"},
      {R"({"id":"a","action":"user_logged_in","user":null,"description":null})", R"({"id":"a","action":"USER_LOGGED_IN"})"},
      {R"({"id":"a","action":"NOT_A_CODE"})", R"({"id":"a","action":"USER_REGISTERED"})"},
      {R"({"createdAt":"2024-05-01T09:30:00Z","metadata":"{\"k\":1}","relatedEntityType":"ASSESSMENT","relatedEntityId":"x",
          "description":"Signed in","action":"USER_LOGGED_IN","user":{"id":"u1","email":"a@b.c"},"id":"a"})",
       R"({"id":"a","user":{"id":"u1"},"action":"USER_LOGGED_IN","description":"Signed in","relatedEntityId":"x","relatedEntityType":"ASSESSMENT","metadata":"{\"k\":1}","createdAt":"2024-05-01T09:30:00.000Z"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(Activity::fromJson(parse(c.in)).toJson()), c.out) << c.in;

  const Activity a = Activity::fromJson(parse(R"({"id":"a","action":"uploaded_photos","user":{"id":"u1"}})"));
  EXPECT_EQ(a["action"].value<ActivityAction>(), ActivityAction::uploadedPhotos);
  EXPECT_EQ(a["user"].value<std::shared_ptr<User>>()->id, QStringLiteral("u1"));
  EXPECT_TRUE(a.toMap().contains("metadata"));

  expectFailures({{R"({"action":"USER_LOGGED_IN"})", Failure::type},
                  {R"({"id":5})", Failure::type},
                  {R"({"id":"a","metadata":{"k":1}})", Failure::type},
                  {R"({"id":"a","action":3})", Failure::type},
                  {R"({"id":"a","user":"u1"})", Failure::type},
                  {R"({"id":"a","user":{"email":"no id"}})", Failure::type},
                  {R"({"id":"a","updatedAt":"when"})", Failure::format}},
                 [](const Json& j) { return Activity::fromJson(j); });
}
