/*
 * Turns a JSON object into a log entry and the entry back into JSON or into a field map. The
 * nested user is optional throughout, and the two outputs treat its absence differently.
 */
#include "brenk_common/models/edit_log.h"

#include "brenk_common/models/json_readers.h"
#include "brenk_common/models/user.h"

namespace brenk {

EditLog EditLog::fromJson(const Json& json) {
  EditLog e;
  e.readId(json, false);
  // The pointer stays null unless the helper returns an object for "user".
  if (const Json* u = json::objectWithId(json, "user")) e.user = std::make_shared<User>(User::fromJson(*u));
  e.createdAt = parseDateTime(json::optionalString(json, "createdAt"));
  e.updatedAt = parseDateTime(json::optionalString(json, "updatedAt"));
  e.deletedAt = parseDateTime(json::optionalString(json, "deletedAt"));
  return e;
}

// The "id" key is written even when the id is empty, while "user" is left out when there is none.
Json EditLog::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  if (user) out["user"] = user->toJson();
  json::putDateTimeAsHeld(out, "createdAt", createdAt);
  json::putDateTimeAsHeld(out, "updatedAt", updatedAt);
  json::putDateTimeAsHeld(out, "deletedAt", deletedAt);
  return out;
}

// Every key is present here: an unset user or date becomes an invalid QVariant. The "user" entry
// holds the shared pointer itself, so it refers to the same User as this record.
FieldMap EditLog::toMap() const {
  auto dt = [](const std::optional<DateTime>& v) { return v ? QVariant::fromValue(*v) : QVariant(); };
  return FieldMap{{QStringLiteral("id"), id},
                  {QStringLiteral("user"), user ? QVariant::fromValue(user) : QVariant()},
                  {QStringLiteral("createdAt"), dt(createdAt)},
                  {QStringLiteral("updatedAt"), dt(updatedAt)},
                  {QStringLiteral("deletedAt"), dt(deletedAt)}};
}

}  // namespace brenk
