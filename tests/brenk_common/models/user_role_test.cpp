/*
 * Checks the role enums and the UserRole record that links a user to a shared item. The enum
 * readers ignore case and differ in what they do with unknown words, and those fallbacks show up
 * again when a record is read and written. Nested items are read by their own types, so their
 * defaults appear in the output and their errors stop the reading of the role. Output is compared
 * as text or as a list of keys, because order is part of what is checked.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

using namespace brenk;

namespace {

Json parseUserRole(const char* text) { return json::parse(std::string_view(text)); }

}  // namespace

// Unknown or absent text becomes guest for a role and property for a type. A status has no
// fallback and gives nullopt, so an unknown status can be left out on writing.
TEST(RoleEnums, ReadInAnyCaseWithTheirFallbacks) {
  struct RoleCase {
    std::optional<QString> text;
    Role expected;
  } roles[] = {
      {QStringLiteral("owner"), Role::owner},   {QStringLiteral("Admin"), Role::admin},
      {QStringLiteral("VIEWER"), Role::viewer}, {QStringLiteral("manager"), Role::manager},
      {QStringLiteral("boss"), Role::guest},    {std::nullopt, Role::guest},
  };
  for (const auto& c : roles) EXPECT_EQ(roleFromString(c.text), c.expected);

  struct TypeCase {
    std::optional<QString> text;
    UserRoleType expected;
  } types[] = {
      {QStringLiteral("AssessmentFile"), UserRoleType::assessmentFile},
      {QStringLiteral("entity"), UserRoleType::entity},
      {QStringLiteral("REPORT"), UserRoleType::report},
      {QStringLiteral("file"), UserRoleType::property},
      {std::nullopt, UserRoleType::property},
  };
  for (const auto& c : types) EXPECT_EQ(userRoleTypeFromString(c.text), c.expected);

  EXPECT_EQ(userRoleStatusFromString(QStringLiteral("pending")), UserRoleStatus::pending);
  EXPECT_EQ(userRoleStatusFromString(QStringLiteral("Declined")), UserRoleStatus::declined);
  EXPECT_EQ(userRoleStatusFromString(QStringLiteral("waiting")), std::nullopt);
  EXPECT_EQ(userRoleStatusFromString(std::nullopt), std::nullopt);
  EXPECT_EQ(toWire(UserRoleType::assessmentFile), QStringLiteral("ASSESSMENTFILE"));
  EXPECT_EQ(toString(Role::viewer), QStringLiteral("Role.viewer"));
}

// The id wins when both keys are set, and uid is used when id is missing or null. With neither,
// the id is an empty string and reading still succeeds, unlike User, which requires its id.
TEST(UserRole, ReadsTheIdFromIdOrUid) {
  struct Case {
    const char* in;
    const char* id;
  } cases[] = {
      {R"({"id":"r1","uid":"u1"})", "r1"},
      {R"({"uid":"u1"})", "u1"},
      {R"({"id":null,"uid":"u1"})", "u1"},
      {R"({"id":null,"uid":null})", ""},
      {R"({})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UserRole::fromJson(parseUserRole(c.in)).id, QString::fromLatin1(c.id)) << c.in;
  // A value of the wrong kind is refused and does not trigger a fallback: an id of 5 fails, and so
  // does a role of 1, although an unknown role word would read as guest.
  const char* failing[] = {R"({"id":5})", R"({"uid":5})", R"({"id":"r","role":1})", R"({"id":"r","user":"ann"})",
                           R"({"id":"r","entity":{"name":"no id"}})", R"({"id":"r","property":[]})",
                           R"({"id":"r","createdAt":"soon"})", R"("r1")"};
  for (const char* text : failing) EXPECT_ANY_THROW(UserRole::fromJson(parseUserRole(text))) << text;
}

TEST(UserRole, WritesSetKeysInOrder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"uid":"r1"})", R"({"id":"r1","role":"GUEST","userRoleType":"PROPERTY"})"},
      {R"({"id":"r1","status":"unknown","role":"editor"})", R"({"id":"r1","role":"EDITOR","userRoleType":"PROPERTY"})"},
      {R"({"createdAt":"2024-05-01T21:30:00+12:00","status":"pending","entity":{"id":"c1","userType":"COMPANY"},)"
       R"("role":"admin","userRoleType":"entity","id":"r2"})",
       R"({"id":"r2","role":"ADMIN","userRoleType":"ENTITY","status":"PENDING",)"
       R"("entity":{"id":"c1","userType":"COMPANY"},"createdAt":"2024-05-01T09:30:00.000Z"})"},
      {R"({"id":"r3","user":{"id":"u1","email":"a@x"},"property":{"id":"p1"},"status":"ACTIVE"})",
       R"({"id":"r3","user":{"id":"u1","email":"a@x","userType":"CONTRACTOR"},"role":"GUEST",)"
       R"("userRoleType":"PROPERTY","status":"ACTIVE",)"
       R"("property":{"id":"p1","propertyType":"RESIDENTIAL","roomHeight":null}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::dump(UserRole::fromJson(parseUserRole(c.in)).toJson()), QByteArray(c.out)) << c.in;
  }
  // A record built in code writes only what it holds.
  UserRole bare(QStringLiteral("r9"));
  EXPECT_EQ(json::dump(bare.toJson()), QByteArray(R"({"id":"r9"})"));
}

TEST(UserRole, FieldAccessByKey) {
  const UserRole r = UserRole::fromJson(parseUserRole(R"({"id":"r1","role":"OWNER","user":{"id":"u1"}})"));
  EXPECT_EQ(r["role"].value<Role>(), Role::owner);
  EXPECT_EQ(r["user"].value<std::shared_ptr<User>>()->id, QStringLiteral("u1"));
  // An unset field gives an invalid QVariant through the key operator, yet toMap still holds an
  // entry for an unset one such as assessment. Test the value, not the presence of the key.
  EXPECT_FALSE(r["status"].isValid());
  EXPECT_TRUE(r.toMap().contains(QStringLiteral("assessment")));
}

TEST(UserRole, TheSharedItemIsReadAsItsOwnRecord) {
  const UserRole role = UserRole::fromJson(parseUserRole(
      R"({"id":"r1","entity":{"id":"c"},"file":{"id":"f1"},"report":{"id":"rep1"},"assessment":{"id":"a1"},)"
      R"("property":{"id":"p1"},"role":"EDITOR"})"));
  ASSERT_TRUE(role.assessment && role.report && role.file);
  EXPECT_EQ(role.assessment->id, QStringLiteral("a1"));
  std::vector<std::string> keys;
  const Json written = role.toJson();
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  // The input starts with entity and ends with role, so this order can only come from the writer.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "role", "userRoleType", "property", "assessment", "report", "file", "entity"}));
  // A broken nested item fails the whole role; it is not skipped or read as absent.
  for (const char* bad : {R"({"id":"r","assessment":"a1"})", R"({"id":"r","report":{"id":1}})", R"({"id":"r","file":[]})"}) {
    EXPECT_ANY_THROW(UserRole::fromJson(parseUserRole(bad))) << bad;
  }
}
