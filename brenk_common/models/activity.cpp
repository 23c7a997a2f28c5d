#include "brenk_common/models/activity.h"
#include "brenk_common/models/record_links.h"

#include "brenk_common/models/user.h"

namespace brenk {

Activity Activity::fromJson(const Json& json) {
  Activity a;
  a.readBase(json);
  a.user = records::readRecord<User>(json, "user");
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
  out.insert(QStringLiteral("user"), records::variantOf(user));
  out.insert(QStringLiteral("action"), records::variantOf(action));
  out.insert(QStringLiteral("description"), records::variantOf(description));
  out.insert(QStringLiteral("relatedEntityId"), records::variantOf(relatedEntityId));
  out.insert(QStringLiteral("relatedEntityType"), records::variantOf(relatedEntityType));
  out.insert(QStringLiteral("metadata"), records::variantOf(metadata));
  out.insert(QStringLiteral("createdAt"), records::variantOf(createdAt));
  out.insert(QStringLiteral("updatedAt"), records::variantOf(updatedAt));
  out.insert(QStringLiteral("deletedAt"), records::variantOf(deletedAt));
  return out;
}

}  // namespace brenk
