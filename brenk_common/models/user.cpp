/*
 * Converts a user and its nested records to and from JSON, builds the field map, applies partial
 * updates, and derives the full name and the entity roles. The plain texts and the rates are
 * described once, in tables that pair a JSON key with a pointer to member; reading, writing,
 * updating and mapping loop over these same tables. Fields with a type of their own, such as the
 * avatar, the role lists and the user type, are handled by name between the loops. The sequence of
 * loops and named fields sets the order in which toJson adds its keys.
 */
#include "brenk_common/models/user.h"

#include "brenk_common/models/activity.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/policy.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/usage.h"
#include "brenk_common/models/record_links.h"
#include "brenk_common/models/user_role.h"

namespace brenk {

namespace {

using Text = std::optional<QString> User::*;
using Rate = std::optional<double> User::*;

// The pointer to member names a field without naming a user; user.*(t.field) joins the two. One
// row such as {"email", &User::email} is therefore enough for a key to be read, written, updated
// and mapped.
struct UserTextKey {
  const char* key;
  Text field;
};
// Rates need a row type of their own because their pointers lead to optional numbers, which go
// through the number functions and not the text ones.
struct RateKey {
  const char* key;
  Rate field;
};

// In the order of the written form.
const UserTextKey kUserLeadingTexts[] = {
    {"cognitoId", &User::cognitoId},
    {"email", &User::email},
    {"firstName", &User::firstName},
    {"lastName", &User::lastName},
};
// The texts are split into three tables because the avatar is written after the first and the
// rates after the second. Moving a row to another table moves its key in the sequence of writes.
const UserTextKey kMiddleTexts[] = {
    {"telephone", &User::telephone}, {"address", &User::address},   {"description", &User::description},
    {"legalName", &User::legalName}, {"industry", &User::industry}, {"companySize", &User::companySize},
    {"website", &User::website},
};
const RateKey kRates[] = {
    {"labourRate", &User::labourRate},
    {"marginRate", &User::marginRate},
    {"materialRate", &User::materialRate},
    {"taxRate", &User::taxRate},
};
const UserTextKey kUserTrailingTexts[] = {
    {"taxName", &User::taxName},   {"taxNumber", &User::taxNumber}, {"currencySymbol", &User::currencySymbol},
    {"currency", &User::currency}, {"country", &User::country},     {"postCode", &User::postCode},
};

// Table is deduced as an array reference, so the loop knows the length and no count has to be
// passed along.
template <typename Table>
void readTexts(User& user, const Json& json, const Table& table) {
  // Each field of the table is assigned, even when its key is missing. That suits a new user; on
  // an existing one it would wipe the texts the JSON does not mention, which is why updateTexts
  // exists.
  for (const auto& t : table) user.*(t.field) = json::optionalString(json, t.key);
}
template <typename Table>
void writeTexts(const User& user, Json& out, const Table& table) {
  for (const auto& t : table) json::putString(out, t.key, user.*(t.field));
}
template <typename Table>
void updateTexts(User& user, const Json& map, const Table& table) {
  for (const auto& t : table) {
    // The test is for presence and not for a value: {"email": null} clears the address, while {}
    // leaves it alone.
    if (map.contains(t.key)) user.*(t.field) = json::optionalString(map, t.key);
  }
}
template <typename Table>
void mapTexts(const User& user, FieldMap& out, const Table& table) {
  for (const auto& t : table) out.insert(QLatin1String(t.key), records::variantOf(user.*(t.field)));
}

// No list and an empty list are different results. toJson tests only whether the optional is set,
// so an empty list is still written while none leaves the key out.
std::optional<QStringList> readDomains(const Json& json) {
  if (!json::find(json, "allowedEmailDomains")) return std::nullopt;
  return json::optionalStringList(json, "allowedEmailDomains");
}

}  // namespace

User User::fromJson(const Json& json) {
  User user;
  user.readBase(json);
  readTexts(user, json, kUserLeadingTexts);
  user.avatar = records::readRecord<S3Object>(json, "avatar");
  readTexts(user, json, kMiddleTexts);
  for (const auto& r : kRates) user.*(r.field) = json::optionalDouble(json, r.key);
  readTexts(user, json, kUserTrailingTexts);
  user.userType = userTypeFromString(json::optionalString(json, "userType"));
  user.userRoles = records::readRecords<UserRole>(json, "userRoles");
  user.entityRoles = records::readRecords<UserRole>(json, "entityRoles");
  user.usages = records::readRecords<Usage>(json, "usages");
  user.activities = records::readRecords<Activity>(json, "activities");
  user.policies = records::readRecords<Policy>(json, "policies");
  user.tutorialCompleted = json::optionalString(json, "tutorialCompleted");
  user.allowedEmailDomains = readDomains(json);
  user.records = records::readRecords<AssessmentFile>(json, "records");
  return user;
}

Json User::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  writeTexts(*this, out, kUserLeadingTexts);
  records::putRecord(out, "avatar", avatar);
  writeTexts(*this, out, kMiddleTexts);
  for (const auto& r : kRates) json::putValue(out, r.key, this->*(r.field));
  writeTexts(*this, out, kUserTrailingTexts);
  // The type is not optional, so it is written in every case, unlike the texts and rates before
  // it.
  out["userType"] = toWire(userType).toStdString();
  records::putRecords(out, "userRoles", userRoles);
  records::putRecords(out, "entityRoles", entityRoles);
  records::putRecords(out, "usages", usages);
  records::putRecords(out, "activities", activities);
  records::putRecords(out, "policies", policies);
  json::putString(out, "tutorialCompleted", tutorialCompleted);
  if (allowedEmailDomains) out["allowedEmailDomains"] = json::fromStringList(*allowedEmailDomains);
  records::putRecords(out, "records", records);
  writeTimestamps(out);
  return out;
}

void User::updateFromJson(const Json& map) {
  BaseModel::updateFromJson(map);
  updateTexts(*this, map, kUserLeadingTexts);
  // An update that yields no avatar record keeps the old avatar, whereas a null text clears its
  // field. A new avatar replaces the pointer and is not merged into the old object, so other
  // holders of the old one do not see the change.
  if (auto newAvatar = records::readRecord<S3Object>(map, "avatar")) avatar = std::move(newAvatar);
  updateTexts(*this, map, kMiddleTexts);
  for (const auto& r : kRates) {
    if (map.contains(r.key)) this->*(r.field) = json::optionalDouble(map, r.key);
  }
  updateTexts(*this, map, kUserTrailingTexts);
  if (map.contains("userType")) userType = userTypeFromString(json::optionalString(map, "userType"));
  // Lists are replaced as a whole: a user with three roles who gets an update with one role in
  // "userRoles" ends up with that one. The presence test keeps an update that does not mention a
  // list from overwriting it.
  if (map.contains("userRoles")) userRoles = records::readRecords<UserRole>(map, "userRoles");
  if (map.contains("entityRoles")) entityRoles = records::readRecords<UserRole>(map, "entityRoles");
  if (map.contains("usages")) usages = records::readRecords<Usage>(map, "usages");
  if (map.contains("activities")) activities = records::readRecords<Activity>(map, "activities");
  if (map.contains("policies")) policies = records::readRecords<Policy>(map, "policies");
  if (map.contains("tutorialCompleted")) tutorialCompleted = json::optionalString(map, "tutorialCompleted");
  if (map.contains("allowedEmailDomains")) allowedEmailDomains = readDomains(map);
}

FieldMap User::toMap() const {
  // The map starts from the id alone and not from BaseModel::toMap, so the three timestamps are
  // inserted by hand at the end.
  FieldMap out{{QStringLiteral("id"), id}};
  mapTexts(*this, out, kUserLeadingTexts);
  out.insert(QStringLiteral("avatar"), records::variantOf(avatar));
  mapTexts(*this, out, kMiddleTexts);
  for (const auto& r : kRates) out.insert(QLatin1String(r.key), records::variantOf(this->*(r.field)));
  mapTexts(*this, out, kUserTrailingTexts);
  out.insert(QStringLiteral("userType"), QVariant::fromValue(userType));
  out.insert(QStringLiteral("userRoles"), records::variantOf(userRoles));
  out.insert(QStringLiteral("entityRoles"), records::variantOf(entityRoles));
  out.insert(QStringLiteral("usages"), records::variantOf(usages));
  out.insert(QStringLiteral("activities"), records::variantOf(activities));
  out.insert(QStringLiteral("policies"), records::variantOf(policies));
  out.insert(QStringLiteral("tutorialCompleted"), records::variantOf(tutorialCompleted));
  out.insert(QStringLiteral("allowedEmailDomains"), records::variantOf(allowedEmailDomains));
  out.insert(QStringLiteral("createdAt"), records::variantOf(createdAt));
  out.insert(QStringLiteral("updatedAt"), records::variantOf(updatedAt));
  out.insert(QStringLiteral("deletedAt"), records::variantOf(deletedAt));
  return out;
}

// Trimming removes the separating blank when one part is missing: "Ann" without a last name gives
// "Ann " and then "Ann". Two unset parts give none, but two empty texts give an empty text, so a
// caller has to expect both.
std::optional<QString> User::name() const {
  if (!firstName && !lastName) return std::nullopt;
  return (firstName.value_or(QString()) + QLatin1Char(' ') + lastName.value_or(QString())).trimmed();
}

QList<std::shared_ptr<UserRole>> User::entities() const {
  QList<std::shared_ptr<UserRole>> out;
  for (const auto& role : userRoles) {
    // Null entries are skipped before the type is looked at. The result is a new list that shares
    // its UserRole objects with userRoles, so changing a role through it changes the user's own;
    // entityRoles is not consulted.
    if (role && role->userRoleType == UserRoleType::entity) out.push_back(role);
  }
  return out;
}

}  // namespace brenk
