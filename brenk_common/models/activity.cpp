#include "brenk_common/models/activity.h"

#include "brenk_common/models/user.h"

namespace brenk {

Activity Activity::fromJson(const Json& json) {
  Activity a;
  a.readBase(json);
  a.user = readRecord<User>(json, "user");
  a.action = activityActionFromString(json::optionalString(json, "action"));
  a.description = json::optionalString(json, "description");
  a.relatedEntityId = json::optionalString(json, "relatedEntityId");
  a.relatedEntityType = json::optionalString(json, "relatedEntityType");
  a.metadata = json::optionalString(json, "metadata");
  return a;
}

Json Activity::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  if (user) out["user"] = Json{{"id", user->id.toStdString()}};
  out["action"] = toWire(action).toStdString();
  json::putString(out, "description", description);
  json::putString(out, "relatedEntityId", relatedEntityId);
  json::putString(out, "relatedEntityType", relatedEntityType);
  json::putString(out, "metadata", metadata);
  writeTimestamps(out);
  return out;
}

FieldMap Activity::toMap() const {
  FieldMap out{{QStringLiteral("id"), id}};
  out.insert(QStringLiteral("user"), fieldValue(user));
  out.insert(QStringLiteral("action"), fieldValue(action));
  out.insert(QStringLiteral("description"), fieldValue(description));
  out.insert(QStringLiteral("relatedEntityId"), fieldValue(relatedEntityId));
  out.insert(QStringLiteral("relatedEntityType"), fieldValue(relatedEntityType));
  out.insert(QStringLiteral("metadata"), fieldValue(metadata));
  out.insert(QStringLiteral("createdAt"), fieldValue(createdAt));
  out.insert(QStringLiteral("updatedAt"), fieldValue(updatedAt));
  out.insert(QStringLiteral("deletedAt"), fieldValue(deletedAt));
  return out;
}

}  // namespace brenk
