/*
 * Checks User: reading with defaults and type checks, writing in a fixed order, partial updates,
 * and values worked out from its fields. Tests parse literal JSON into a User and compare either
 * single fields or the dumped bytes. Missing, null and empty input recur throughout, because they
 * mean different things for different fields: a list may be emptied, an optional cleared, the user
 * type reset to contractor, or the value left alone. Nested roles, policies, usages and the avatar
 * are read as records of their own, so their errors stop the reading of the user.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/policy.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

using namespace brenk;

namespace {

Json parseUser(const char* text) { return json::parse(std::string_view(text)); }
QByteArray writtenUser(const User& user) { return json::dump(user.toJson()); }

}  // namespace

// Matching ignores case but nothing else: "insuranceAgent" is found, while "insurance_agent" with
// its underscore falls back to contractor, as do empty and absent text.
TEST(UserType, ReadsWireWordsInAnyCaseWithContractorFallback) {
  struct Case {
    std::optional<QString> text;
    UserType expected;
  } cases[] = {
      {QStringLiteral("COMPANY"), UserType::company},
      {QStringLiteral("company"), UserType::company},
      {QStringLiteral("Company"), UserType::company},
      {QStringLiteral("insuranceAgent"), UserType::insuranceAgent},
      {QStringLiteral("FOODLABELCOMPLIANCER"), UserType::foodLabelCompliancer},
      {QStringLiteral("claimant"), UserType::claimant},
      {QStringLiteral("insurance_agent"), UserType::contractor},
      {QStringLiteral(""), UserType::contractor},
      {std::nullopt, UserType::contractor},
  };
  for (const auto& c : cases) EXPECT_EQ(userTypeFromString(c.text), c.expected) << c.text.value_or("<none>").toStdString();
  EXPECT_EQ(toWire(UserType::constructionManager), QStringLiteral("CONSTRUCTIONMANAGER"));
  EXPECT_EQ(toString(UserType::insuranceAgent), QStringLiteral("UserType.insuranceAgent"));
}

// The input is close to the output but not equal, and the differences are what the reader and
// writer normalise. Whole rates gain a decimal point (85 to 85.0), enum words go to capitals, and
// an entity role given by uid is written with id. A role without a type gains PROPERTY. Times get
// three millisecond digits, so .250 is kept and a whole second gains .000.
TEST(User, ReadsAndWritesEveryFieldInOrder) {
  const char* text =
      R"({"id":"u1","cognitoId":"c-1","email":"ann@example.com","firstName":"Ann","lastName":"Lee",)"
      R"("telephone":"021","address":"1 Main St","description":"d","legalName":"Lee Ltd","industry":"build",)"
      R"("companySize":"1-10","website":"https://lee.example","labourRate":85,"marginRate":0.15,)"
      R"("materialRate":1.2,"taxRate":15,"taxName":"GST","taxNumber":"123","currencySymbol":"$",)"
      R"("currency":"NZD","country":"NZ","postCode":"1010","userType":"company",)"
      R"("userRoles":[{"id":"r1","role":"owner","userRoleType":"entity"}],)"
      R"("entityRoles":[{"uid":"r2","role":"ADMIN"}],"policies":[{"id":"pol1","name":"Home"}],)"
      R"("tutorialCompleted":"step3","allowedEmailDomains":["lee.example"],)"
      R"("createdAt":"2024-05-01T09:30:00Z","updatedAt":"2024-05-02T10:00:00.250Z"})";
  const User user = User::fromJson(parseUser(text));
  EXPECT_EQ(user.labourRate, 85.0);
  EXPECT_EQ(user.userType, UserType::company);
  ASSERT_EQ(user.userRoles.size(), 1);
  EXPECT_EQ(user.userRoles[0]->role, Role::owner);
  EXPECT_EQ(user.entityRoles[0]->id, QStringLiteral("r2"));
  EXPECT_EQ(user.policies[0]->name, QStringLiteral("Home"));
  EXPECT_EQ(writtenUser(user),
            QByteArray(
                R"({"id":"u1","cognitoId":"c-1","email":"ann@example.com","firstName":"Ann","lastName":"Lee",)"
                R"("telephone":"021","address":"1 Main St","description":"d","legalName":"Lee Ltd","industry":"build",)"
                R"("companySize":"1-10","website":"https://lee.example","labourRate":85.0,"marginRate":0.15,)"
                R"("materialRate":1.2,"taxRate":15.0,"taxName":"GST","taxNumber":"123","currencySymbol":"$",)"
                R"("currency":"NZD","country":"NZ","postCode":"1010","userType":"COMPANY",)"
                R"("userRoles":[{"id":"r1","role":"OWNER","userRoleType":"ENTITY"}],)"
                R"("entityRoles":[{"id":"r2","role":"ADMIN","userRoleType":"PROPERTY"}],)"
                R"("policies":[{"id":"pol1","name":"Home"}],"tutorialCompleted":"step3",)"
                R"("allowedEmailDomains":["lee.example"],)"
                R"("createdAt":"2024-05-01T09:30:00.000Z","updatedAt":"2024-05-02T10:00:00.250Z"})"));
}

TEST(User, OmitsEmptyListsButAlwaysWritesTheType) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"id":"u1"})", R"({"id":"u1","userType":"CONTRACTOR"})"},
      {R"({"id":"u1","userType":null,"userRoles":null,"policies":[]})", R"({"id":"u1","userType":"CONTRACTOR"})"},
      {R"({"id":"u1","userType":"pilot"})", R"({"id":"u1","userType":"CONTRACTOR"})"},
      {R"({"id":"u1","allowedEmailDomains":[]})", R"({"id":"u1","userType":"CONTRACTOR","allowedEmailDomains":[]})"},
      {R"({"id":"u1","allowedEmailDomains":null})", R"({"id":"u1","userType":"CONTRACTOR"})"},
      {R"({"id":"u1","createdAt":""})", R"({"id":"u1","userType":"CONTRACTOR"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(writtenUser(User::fromJson(parseUser(c.in))), QByteArray(c.out)) << c.in;
}

// One bad element spoils its whole list: the domains ["a",1] are refused, as is a role list
// holding a 5. A user type of 3 fails too, whereas an unknown word such as "pilot" would read as
// contractor. A single policy object is not accepted in place of a list.
TEST(User, RefusesValuesOfTheWrongKind) {
  const char* failing[] = {
      R"({"email":"no id"})",
      R"({"id":7})",
      R"({"id":null})",
      R"({"id":"u1","labourRate":"10"})",
      R"({"id":"u1","email":5})",
      R"({"id":"u1","userType":3})",
      R"({"id":"u1","userRoles":[5]})",
      R"({"id":"u1","userRoles":[{"id":3}]})",
      R"({"id":"u1","policies":{"id":"p"}})",
      R"({"id":"u1","allowedEmailDomains":["a",1]})",
      R"({"id":"u1","updatedAt":"later"})",
  };
  for (const char* text : failing) EXPECT_ANY_THROW(User::fromJson(parseUser(text))) << text;
  // Numeric text is not converted, so "15" for a rate is a TypeError.
  EXPECT_THROW(User::fromJson(parseUser(R"({"id":"u1","taxRate":"15"})")), TypeError);
}

// The name is nullopt only when both parts are absent. Two empty strings give a name that is set
// but empty, so callers must tell the two apart. Joining must not leave stray blanks: " Ann " with
// a null last name gives "Ann".
TEST(User, NameJoinsAndTrims) {
  struct Case {
    const char* in;
    std::optional<QString> name;
  } cases[] = {
      {R"({"id":"u","firstName":"Ann"})", QStringLiteral("Ann")},
      {R"({"id":"u","lastName":"Lee"})", QStringLiteral("Lee")},
      {R"({"id":"u","firstName":"Ann","lastName":"Lee"})", QStringLiteral("Ann Lee")},
      {R"({"id":"u","firstName":"","lastName":""})", QString()},
      {R"({"id":"u","firstName":" Ann ","lastName":null})", QStringLiteral("Ann")},
      {R"({"id":"u"})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(User::fromJson(parseUser(c.in)).name(), c.name) << c.in;
}

// Entities are picked from userRoles by type. Role a is a property and c has no type, which reads
// as property too, so only b and d remain, in list order.
TEST(User, EntitiesAreTheEntityRolesInOrder) {
  const User user = User::fromJson(
      parseUser(R"({"id":"u","userRoles":[{"id":"a","userRoleType":"PROPERTY"},{"id":"b","userRoleType":"entity"},)"
                R"({"id":"c"},{"id":"d","userRoleType":"ENTITY"}]})"));
  QStringList ids;
  for (const auto& role : user.entities()) ids << role->id;
  EXPECT_EQ(ids, (QStringList{"b", "d"}));
}

TEST(User, UpdateFromJsonAppliesPresentKeysOnly) {
  User user =
      User::fromJson(parseUser(R"({"id":"u1","firstName":"Ann","email":"a@x","taxRate":15,"userType":"COMPANY",)"
                               R"("userRoles":[{"id":"r1"}],"allowedEmailDomains":["x"]})"));
  // Null clears firstName, and the real 12.5 replaces the rate of 15. Keys that are not named,
  // such as email and userType, keep their values.
  user.updateFromJson(parseUser(R"({"avatar":null,"firstName":null,"taxRate":12.5,"records":[{"id":"f"}]})"));
  EXPECT_FALSE(user.firstName.has_value());
  EXPECT_EQ(user.email, QStringLiteral("a@x"));
  EXPECT_EQ(user.taxRate, 12.5);
  EXPECT_EQ(user.userType, UserType::company);
  EXPECT_EQ(user.userRoles.size(), 1);

  // Null means something different per field: the role list becomes empty, the type goes back to
  // contractor because it cannot be unset, and the optional domain list is cleared altogether.
  user.updateFromJson(parseUser(R"({"userRoles":null,"userType":null,"allowedEmailDomains":null,"lastName":"Lee"})"));
  EXPECT_TRUE(user.userRoles.isEmpty());
  EXPECT_EQ(user.userType, UserType::contractor);
  EXPECT_FALSE(user.allowedEmailDomains.has_value());
  EXPECT_EQ(user.lastName, QStringLiteral("Lee"));

  // A list in an update is read into full records, as fromJson does, so the new entity role can be
  // used at once.
  user.updateFromJson(parseUser(R"({"entityRoles":[{"id":"e1","role":"ADMIN"}],"taxRate":null})"));
  EXPECT_EQ(user.entityRoles[0]->role, Role::admin);
  EXPECT_FALSE(user.taxRate.has_value());
  // Updates check types as strictly as a first read does.
  EXPECT_THROW(user.updateFromJson(parseUser(R"({"marginRate":"high"})")), TypeError);
}

TEST(User, FieldAccessByKey) {
  const User user = User::fromJson(parseUser(R"({"id":"u1","email":"a@x","labourRate":60,"userType":"TEAM"})"));
  EXPECT_EQ(user["email"].toString(), QStringLiteral("a@x"));
  EXPECT_EQ(user["labourRate"].toDouble(), 60.0);
  EXPECT_EQ(user["userType"].value<UserType>(), UserType::team);
  // An unset field gives an invalid QVariant, while toMap below still has an entry for the unset
  // allowedEmailDomains.
  EXPECT_FALSE(user["firstName"].isValid());
  EXPECT_TRUE(user.toMap().contains(QStringLiteral("allowedEmailDomains")));
  EXPECT_FALSE(user.toMap().contains(QStringLiteral("records")));
}

TEST(User, NestedAvatarUsagesActivitiesAndRecordsKeepTheirPlaces) {
  // The keys are given in roughly reverse order, so the list of keys checked below shows the
  // writer's order and not the input's. In it, avatar comes straight after the names and records
  // comes last.
  const User user = User::fromJson(
      parseUser(R"({"records":[{"id":"f1"}],"activities":[{"id":"a1"}],"usages":[{"id":"u9","cost":1}],)"
                R"("avatar":{"id":"s","bucket":"b","key":"k"},"telephone":"021","lastName":"Lee","id":"u1"})"));
  ASSERT_TRUE(user.avatar);
  EXPECT_EQ(user.avatar->key, QStringLiteral("k"));
  ASSERT_EQ(user.records.size(), 1);
  const Json out = user.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : out.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "lastName", "avatar", "telephone", "userType", "usages", "activities",
                                            "records"}));
  // The nested usage is written by its own rules, so an integer cost of 1 becomes 1.0 here as
  // well.
  EXPECT_EQ(out["usages"][0].dump(), R"({"id":"u9","cost":1.0})");
  // "records" is not part of the field map and is never changed by an update; a null avatar is kept.
  EXPECT_FALSE(user.toMap().contains(QStringLiteral("records")));
  // The same update treats three fields in three ways: the null avatar is ignored, the empty
  // records list is ignored, and the null usages empties its list. A firstName sent as null would
  // be cleared instead, so the avatar is an exception among the optional fields.
  User updated = user;
  updated.updateFromJson(parseUser(R"({"avatar":null,"records":[],"usages":null})"));
  EXPECT_TRUE(updated.avatar);
  EXPECT_EQ(updated.records.size(), 1);
  EXPECT_TRUE(updated.usages.isEmpty());
  // Null is allowed in place of the whole usages list but not as an element of it.
  for (const char* text : {R"({"id":"u1","avatar":"pic"})", R"({"id":"u1","usages":[null]})",
                           R"({"id":"u1","records":[{"id":4}]})"}) {
    EXPECT_ANY_THROW(User::fromJson(parseUser(text))) << text;
  }
}
