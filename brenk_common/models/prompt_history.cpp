#include "brenk_common/models/prompt_history.h"

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/user.h"

namespace brenk {

PromptHistory PromptHistory::fromJson(const Json& json) {
  PromptHistory h;
  h.readBase(json);
  const Json* user = json::optionalObject(json, "user");
  if (!user) throw TypeError(QStringLiteral("type 'Null' is not a subtype of type 'Map<String, dynamic>' (key \"user\")"));
  h.user = std::make_shared<User>(User::fromJson(*user));
  h.assessment = readRecord<Assessment>(json, "assessment");
  h.content = json::requireString(json, "content");
  const auto usedAt = parseDateTime(json::requireString(json, "usedAt"));
  if (!usedAt) throw TypeError(QStringLiteral("\"usedAt\" must not be empty"));
  h.usedAt = *usedAt;
  return h;
}

Json PromptHistory::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["user"] = Json{{"id", user ? user->id.toStdString() : std::string()}};
  if (assessment) out["assessment"] = Json{{"id", assessment->id.toStdString()}};
  out["content"] = content.toStdString();
  out["usedAt"] = usedAt.toUtc().toIso8601().toStdString();
  writeTimestamps(out);
  return out;
}

FieldMap PromptHistory::toMap() const {
  FieldMap out = BaseModel::toMap();
  out.insert(QStringLiteral("user"), fieldValue(user));
  out.insert(QStringLiteral("assessment"), fieldValue(assessment));
  out.insert(QStringLiteral("content"), content);
  out.insert(QStringLiteral("usedAt"), fieldValue(usedAt));
  return out;
}

}  // namespace brenk
