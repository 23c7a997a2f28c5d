/*
 * Converts a role between the service's JSON, the object in memory and a field map. Reading first
 * demands a JSON object, then fetches each key separately and leaves linked records to the shared
 * record helpers, as writing does. The three methods repeat the same key names by hand, so a new
 * field has to be added to each of them. They differ on unset enum fields: toJson omits the key,
 * while toMap still carries it.
 */
#include "brenk_common/models/user_role.h"

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/report.h"
#include "brenk_common/models/record_links.h"
#include "brenk_common/models/user.h"

namespace brenk {

UserRole UserRole::fromJson(const Json& json) {
  json::requireObject(json, "UserRole");
  UserRole r;
  // "uid" is consulted only when "id" gives nothing. {"uid": "r7"} reads as id r7, and toJson
  // later writes it under "id".
  auto id = json::optionalString(json, "id");
  if (!id) id = json::optionalString(json, "uid");
  r.id = id.value_or(QString());
  r.user = records::readRecord<User>(json, "user");
  r.role = roleFromString(json::optionalString(json, "role"));
  r.userRoleType = userRoleTypeFromString(json::optionalString(json, "userRoleType"));
  r.status = userRoleStatusFromString(json::optionalString(json, "status"));
  r.property = records::readRecord<Property>(json, "property");
  r.assessment = records::readRecord<Assessment>(json, "assessment");
  r.report = records::readRecord<Report>(json, "report");
  r.file = records::readRecord<AssessmentFile>(json, "file");
  r.entity = records::readRecord<User>(json, "entity");
  r.createdAt = parseDateTime(json::optionalString(json, "createdAt"));
  r.updatedAt = parseDateTime(json::optionalString(json, "updatedAt"));
  r.deletedAt = parseDateTime(json::optionalString(json, "deletedAt"));
  return r;
}

Json UserRole::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  records::putRecord(out, "user", user);
  // The enum fields are tested before they are dereferenced because a role built through a
  // constructor has none of them, even though fromJson fills role and userRoleType.
  if (role) out["role"] = toWire(*role).toStdString();
  if (userRoleType) out["userRoleType"] = toWire(*userRoleType).toStdString();
  if (status) out["status"] = toWire(*status).toStdString();
  records::putRecord(out, "property", property);
  records::putRecord(out, "assessment", assessment);
  records::putRecord(out, "report", report);
  records::putRecord(out, "file", file);
  records::putRecord(out, "entity", entity);
  writeTimestamps(out);
  return out;
}

FieldMap UserRole::toMap() const {
  // All thirteen keys are present whatever is set, so a reader of the map can't take a key's
  // presence to mean the field has a value.
  return FieldMap{
      {QStringLiteral("id"), id},
      {QStringLiteral("user"), records::variantOf(user)},
      {QStringLiteral("role"), records::variantOf(role)},
      {QStringLiteral("userRoleType"), records::variantOf(userRoleType)},
      {QStringLiteral("status"), records::variantOf(status)},
      {QStringLiteral("property"), records::variantOf(property)},
      {QStringLiteral("assessment"), records::variantOf(assessment)},
      {QStringLiteral("report"), records::variantOf(report)},
      {QStringLiteral("file"), records::variantOf(file)},
      {QStringLiteral("entity"), records::variantOf(entity)},
      {QStringLiteral("createdAt"), records::variantOf(createdAt)},
      {QStringLiteral("updatedAt"), records::variantOf(updatedAt)},
      {QStringLiteral("deletedAt"), records::variantOf(deletedAt)},
  };
}

}  // namespace brenk
