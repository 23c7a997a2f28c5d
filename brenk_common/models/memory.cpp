/*
 * Reads an assistant memory from JSON and writes it back with all seven keys present. Missing
 * texts become empty and missing dates become the time of reading, so every field has a value once
 * fromJson returns.
 */
#include "brenk_common/models/memory.h"

#include "brenk_common/utils/clock.h"

namespace brenk {

namespace {

QString textOrEmptyMemory(const Json& json, std::string_view key) {
  return json::optionalString(json, key).value_or(QString());
}

// Any text must be a date-time; an empty one is not.
DateTime dateOrNow(const Json& json, std::string_view key, const DateTime& now) {
  const std::optional<QString> text = json::optionalString(json, key);
  return text ? DateTime::parse(*text) : now;
}

}  // namespace

Memory Memory::fromJson(const Json& json) {
  json::requireObject(json, "memory");
  Memory memory;
  memory.uid = textOrEmptyMemory(json, "uid");
  memory.name = textOrEmptyMemory(json, "name");
  memory.content = textOrEmptyMemory(json, "content");
  memory.userUid = textOrEmptyMemory(json, "userUid");
  memory.assessmentUid = textOrEmptyMemory(json, "assessmentUid");
  // The clock is read once for both dates, so a memory that has neither gets createdAt equal to
  // updatedAt.
  const DateTime now = Clock::global().now().toLocal();
  memory.createdAt = dateOrNow(json, "createdAt", now);
  memory.updatedAt = dateOrNow(json, "updatedAt", now);
  return memory;
}

Json Memory::toJson() const {
  Json out = Json::object();
  out["uid"] = uid.toStdString();
  out["name"] = name.toStdString();
  out["content"] = content.toStdString();
  out["userUid"] = userUid.toStdString();
  out["assessmentUid"] = assessmentUid.toStdString();
  // Dates may be held in local time, as the fallback above is, so they are turned into UTC before
  // writing.
  out["createdAt"] = createdAt.toUtc().toIso8601().toStdString();
  out["updatedAt"] = updatedAt.toUtc().toIso8601().toStdString();
  return out;
}

}  // namespace brenk
