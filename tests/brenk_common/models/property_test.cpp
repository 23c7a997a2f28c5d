/*
 * Checks how Property and Policy turn JSON into fields and back, along with two enum readers, the
 * administrator lookup and access to fields by name. Most tests are tables: JSON text goes through
 * a small parsing helper into the record's reader, and the result is compared field by field or
 * written back as text. Since written output is compared as exact text, key order, number form and
 * date form are fixed here too. Bad input must end in an exception.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/event.h"
#include "brenk_common/models/policy.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

using namespace brenk;

namespace {

Json parseProperty(const char* text) { return json::parse(std::string_view(text)); }
Property readProperty(const char* text) { return Property::fromJson(parseProperty(text)); }

}  // namespace

// An unknown word such as "farm" and a missing word both read as residential, so the text of a
// property type cannot make reading fail.
TEST(PropertyType, ReadsAndNamesItsValues) {
  struct Case {
    std::optional<QString> text;
    PropertyType expected;
  } cases[] = {
      {QStringLiteral("commercial"), PropertyType::commercial},
      {QStringLiteral("Industrial"), PropertyType::industrial},
      {QStringLiteral("RESIDENTIAL"), PropertyType::residential},
      {QStringLiteral("farm"), PropertyType::residential},
      {std::nullopt, PropertyType::residential},
  };
  for (const auto& c : cases) EXPECT_EQ(propertyTypeFromString(c.text), c.expected);
  // The two text forms differ: toString gives the qualified name in the enum's own spelling,
  // toWire the upper-case word that goes into JSON.
  EXPECT_EQ(toString(PropertyType::commercial), QStringLiteral("PropertyType.commercial"));
  EXPECT_EQ(toWire(PropertyType::industrial), QStringLiteral("INDUSTRIAL"));
}

TEST(PolicyPayoutType, SuddenInAnyCaseElseGradual) {
  struct Case {
    std::optional<QString> text;
    PolicyPayoutType expected;
  } cases[] = {
      {QStringLiteral("sudden"), PolicyPayoutType::sudden}, {QStringLiteral("SuDdEn"), PolicyPayoutType::sudden},
      {QStringLiteral("gradual"), PolicyPayoutType::gradual}, {QStringLiteral(""), PolicyPayoutType::gradual},
      {QStringLiteral("slow"), PolicyPayoutType::gradual},  {std::nullopt, PolicyPayoutType::gradual},
  };
  // Sudden has to be named; the empty text, an unknown word and no value at all come out as
  // gradual.
  for (const auto& c : cases) EXPECT_EQ(policyPayoutTypeFromString(c.text), c.expected);
  EXPECT_EQ(toWire(PolicyPayoutType::sudden), QStringLiteral("SUDDEN"));
  EXPECT_EQ(toString(PolicyPayoutType::sudden), QStringLiteral("PolicyPayoutType.sudden"));
}

// The number fields also take numbers written as text, so "120.5" reads as 120.5. Unreadable text
// does not fail: it leaves squareMeter and yearBuilt empty but gives roomHeight 2.4. That default
// is for unreadable text, not for a missing or null roomHeight, which stays empty.
TEST(Property, ReadsNumbersLeniently) {
  struct Case {
    const char* in;
    std::optional<double> roomHeight;
    std::optional<double> squareMeter;
    std::optional<int> yearBuilt;
  } cases[] = {
      {R"({"id":"p1"})", std::nullopt, std::nullopt, std::nullopt},
      {R"({"id":"p1","roomHeight":"abc","squareMeter":"abc","yearBuilt":"old"})", 2.4, std::nullopt, std::nullopt},
      {R"({"id":"p1","roomHeight":"2.7","squareMeter":"120.5","yearBuilt":"1998"})", 2.7, 120.5, 1998},
      {R"({"id":"p1","roomHeight":3,"squareMeter":80,"yearBuilt":2001})", 3.0, 80.0, 2001},
      {R"({"id":"p1","roomHeight":null,"squareMeter":null,"yearBuilt":null})", std::nullopt, std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    const Property p = readProperty(c.in);
    EXPECT_EQ(p.roomHeight, c.roomHeight) << c.in;
    EXPECT_EQ(p.squareMeter, c.squareMeter) << c.in;
    EXPECT_EQ(p.yearBuilt, c.yearBuilt) << c.in;
  }
  EXPECT_EQ(readProperty(R"({"id":"p1","bedrooms":"3","bathrooms":2})").bedrooms, 3);
  EXPECT_EQ(readProperty(R"({"id":"p1","bedrooms":"3","bathrooms":2})").bathrooms, 2);
}

// The leniency for numbers stops at text: a boolean or a list is refused, and so is 1998.5 for
// yearBuilt, which is not rounded. A fault in a nested record, such as a policy with no id, fails
// the whole property.
TEST(Property, RefusesValuesOfTheWrongKind) {
  const char* failing[] = {
      R"({"name":"no id"})",
      R"({"id":1})",
      R"({"id":"p1","name":5})",
      R"({"id":"p1","propertyType":1})",
      R"({"id":"p1","yearBuilt":1998.5})",
      R"({"id":"p1","bedrooms":true})",
      R"({"id":"p1","roomHeight":true})",
      R"({"id":"p1","squareMeter":[1]})",
      R"({"id":"p1","policy":"gold"})",
      R"({"id":"p1","policy":{"name":"no id"}})",
      R"({"id":"p1","userRoles":[1]})",
      R"({"id":"p1","userRoles":{"id":"r"}})",
      R"({"id":"p1","createdAt":"not a date"})",
  };
  for (const char* text : failing) EXPECT_ANY_THROW(readProperty(text)) << text;
}

// An empty roomHeight is still written, as null, and propertyType is written with its default,
// while the null and empty fields of the second case leave no key. The last case gives its keys
// out of order, so the output order must come from the writer. It also shows the normal forms: 120
// becomes 120.0, yearBuilt "1998" becomes a number, the date gains milliseconds and the role gains
// userRoleType PROPERTY.
TEST(Property, WritesInItsKeyOrder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"id":"p1"})", R"({"id":"p1","propertyType":"RESIDENTIAL","roomHeight":null})"},
      {R"({"id":"p1","images":null,"documents":[],"userRoles":null,"propertyType":"farm","createdAt":""})",
       R"({"id":"p1","propertyType":"RESIDENTIAL","roomHeight":null})"},
      {R"({"updatedAt":"2024-01-02T03:04:05Z","policyType":"home","policyNumber":"PN-1","yearBuilt":"1998",)"
       R"("country":"NZ","roomHeight":"2.7","propertyType":"commercial","policy":{"id":"pol"},"roofType":"tile",)"
       R"("constructionType":"brick","bathrooms":2,"bedrooms":3,"squareMeter":120,"description":"d",)"
       R"("propertyOwner":"Ann","insurer":"Acme","address":"1 Main St","name":"Home","id":"p2",)"
       R"("userRoles":[{"id":"r1","role":"OWNER"}]})",
       R"({"id":"p2","name":"Home","address":"1 Main St","insurer":"Acme","propertyOwner":"Ann",)"
       R"("description":"d","squareMeter":120.0,"bedrooms":3,"bathrooms":2,"constructionType":"brick",)"
       R"("roofType":"tile","policy":{"id":"pol"},"propertyType":"COMMERCIAL","roomHeight":2.7,"country":"NZ",)"
       R"("yearBuilt":1998,"policyNumber":"PN-1","policyType":"home",)"
       R"("userRoles":[{"id":"r1","role":"OWNER","userRoleType":"PROPERTY"}],)"
       R"("updatedAt":"2024-01-02T03:04:05.000Z"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::dump(readProperty(c.in).toJson()), QByteArray(c.out)) << c.in;
}

TEST(Property, AdministratorsAreOwnersAndAdmins) {
  // Entry "c" is an owner with no user attached and "d" spells its role in lower case; both count
  // as administrators.
  const Property p = readProperty(
      R"({"id":"p1","userRoles":[{"id":"a","role":"EDITOR","user":{"id":"u-editor"}},)"
      R"({"id":"b","role":"ADMIN","user":{"id":"u-admin"}},{"id":"c","role":"OWNER"},)"
      R"({"id":"d","role":"owner","user":{"id":"u-owner"}},{"id":"e","role":"VIEWER","user":{"id":"u-viewer"}},)"
      R"({"id":"f","role":"MANAGER","user":{"id":"u-manager"}},{"id":"g","user":{"id":"u-guest"}},)"
      R"({"id":"h","role":"USER","user":{"id":"u-user"}}]})");
  const auto admins = p.adminUsers();
  // Ends the test on a wrong count, since the lines below index into the list.
  ASSERT_EQ(admins.size(), 3);
  EXPECT_EQ(admins[0]->id, QStringLiteral("u-admin"));
  // An owner without a user still takes a place in the list, as a null pointer, so code that walks
  // adminUsers() must check for null.
  EXPECT_EQ(admins[1], nullptr);
  EXPECT_EQ(admins[2]->id, QStringLiteral("u-owner"));

  struct Case {
    const char* user;
    bool admin;
  } cases[] = {{"u-admin", true},  {"u-owner", true},   {"u-editor", false}, {"u-viewer", false},
               {"u-manager", false}, {"u-guest", false}, {"u-user", false},  {"", false}};
  // The users are built from a bare id, so the id decides the match. "u-owner" comes after the
  // null entry, which the search has to step past, and the empty id must not match that entry.
  for (const auto& c : cases) {
    EXPECT_EQ(p.isAdmin(User(QString::fromLatin1(c.user))), c.admin) << c.user;
  }
  EXPECT_FALSE(readProperty(R"({"id":"p2"})").isAdmin(User(QStringLiteral("u-admin"))));
}

TEST(Property, FieldAccessByKey) {
  const Property p = readProperty(R"({"id":"p1","propertyType":"industrial","bedrooms":4})");
  EXPECT_EQ(p["propertyType"].value<PropertyType>(), PropertyType::industrial);
  EXPECT_EQ(p["bedrooms"].toInt(), 4);
  EXPECT_FALSE(p["roomHeight"].isValid());
  // The field map lists the key of a field the JSON did not have, so a key being present does not
  // mean that it has a value.
  EXPECT_TRUE(p.toMap().contains(QStringLiteral("events")));
}

TEST(Policy, ReadsAndWritesItsForm) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"id":"p1"})", R"({"id":"p1"})"},
      {R"({"id":"p1","documents":null,"name":null,"createdAt":""})", R"({"id":"p1"})"},
      {R"({"deletedAt":"2024-03-01T00:00:00Z","description":"Wording","name":"Home","id":"p1","documents":[]})",
       R"({"id":"p1","name":"Home","description":"Wording","deletedAt":"2024-03-01T00:00:00.000Z"})"},
  };
  // Unlike Property, which writes a null roomHeight, a Policy with nothing but an id writes
  // nothing but the id.
  for (const auto& c : cases)
    EXPECT_EQ(json::dump(Policy::fromJson(parseProperty(c.in)).toJson()), QByteArray(c.out)) << c.in;
  const char* failing[] = {R"({"id":1})", R"({"name":"x"})", R"({"id":"p","name":2})"};
  for (const char* text : failing) EXPECT_ANY_THROW(Policy::fromJson(parseProperty(text))) << text;
  const Policy p = Policy::fromJson(parseProperty(R"({"id":"p1","name":"Home"})"));
  EXPECT_EQ(p["name"].toString(), QStringLiteral("Home"));
  EXPECT_FALSE(p["description"].isValid());
}

TEST(Property, PhotosDocumentsAssessmentsAndEventsAreReadAndWrittenInPlace) {
  const char* assessment = R"({"id":"as1","name":"Roof"})";
  const char* event = R"({"id":"ev1"})";
  const std::string text = std::string(R"({"id":"p1","userRoles":[{"id":"r"}],"events":[)") + event +
                           R"(],"documents":[{"id":"d","key":"k2"}],"assessments":[)" + assessment +
                           R"(],"images":[{"id":"i","key":"k1"}]})";
  const Property p = readProperty(text.c_str());
  ASSERT_EQ(p.assessments.size(), 1);
  EXPECT_EQ(p.assessments[0]->name, QStringLiteral("Roof"));
  const Json out = p.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : out.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "propertyType", "roomHeight", "images", "assessments", "documents",
                                            "events", "userRoles"}));
  // A nested record must be written just as it would be on its own. Comparing with its own toJson
  // keeps this test independent of which fields those records write.
  EXPECT_EQ(out["assessments"][0], Assessment::fromJson(parseProperty(assessment)).toJson());
  EXPECT_EQ(out["events"][0], Event::fromJson(parseProperty(event)).toJson());
  // A null or a number inside a list is refused, not skipped.
  for (const char* bad : {R"({"id":"p1","images":[null]})", R"({"id":"p1","documents":[null]})",
                          R"({"id":"p1","assessments":[{"name":"no id"}]})", R"({"id":"p1","events":[7]})"}) {
    EXPECT_ANY_THROW(readProperty(bad)) << bad;
  }
  const Policy policy =
      Policy::fromJson(parseProperty(R"({"id":"pol","documents":[{"id":"d","bucket":"b","key":"k"}]})"));
  EXPECT_EQ(json::dump(policy.toJson()), QByteArray(R"({"id":"pol","documents":[{"id":"d","bucket":"b","key":"k"}]})"));
  EXPECT_ANY_THROW(Policy::fromJson(parseProperty(R"({"id":"pol","documents":[null]})")));
}
