/*
 * Reads and writes chat messages and short summaries of linked projects. A message takes its
 * common fields from the base class and adds its own, while a summary stands alone and fills in
 * its own dates. Metadata is held as a JSON object but written as text, and the reader accepts
 * both forms.
 */
#include "brenk_common/models/message.h"

#include "brenk_common/models/record_links.h"
#include "brenk_common/utils/clock.h"

namespace brenk {

namespace {

// An object, or a text holding a non-empty JSON object; anything else reads as empty.
Json readMetadata(const Json& json) {
  const Json* value = json::find(json, "metadata");
  if (!value) return Json::object();
  if (value->is_object()) return *value;
  if (value->is_string()) {
    try {
      // The text {"a": 1} is decoded to an object, while "[1]" or text that does not parse ends as
      // an empty object. The parse error is caught here so that bad metadata does not cost the
      // whole message.
      Json decoded = json::parse(value->get_ref<const std::string&>());
      if (decoded.is_object() && !decoded.empty()) return decoded;
    } catch (const FormatError&) {
    }
  }
  return Json::object();
}

DateTime dateOrNowMessage(const Json& json, std::string_view key) {
  const auto date = SkeletonModel::parseDateTime(json::optionalString(json, key));
  // Covers a missing date as well as one that parseDateTime gives no result for. The clock is read
  // anew on each call, so two missing dates in one summary can differ slightly.
  return date ? *date : Clock::global().now();
}

}  // namespace

Message Message::fromJson(const Json& json) {
  Message m;
  m.readBase(json);
  m.content = json::optionalString(json, "content").value_or(QString());
  m.sender = json::optionalString(json, "sender").value_or(QString());
  m.messageType = json::optionalString(json, "messageType");
  m.photoIds = json::optionalStringList(json, "photoIds");
  m.metadata = readMetadata(json);
  return m;
}

Json Message::toJson() const {
  Json out = BaseModel::toJson();
  out["content"] = content.toStdString();
  out["sender"] = sender.toStdString();
  json::putString(out, "messageType", messageType);
  if (!photoIds.isEmpty()) out["photoIds"] = json::fromStringList(photoIds);
  // dump() turns the object into one text value, which readMetadata decodes again. Empty metadata
  // is left out and reads back as the same empty object.
  if (metadata.is_object() && !metadata.empty()) out["metadata"] = metadata.dump();
  return out;
}

FieldMap Message::toMap() const {
  FieldMap out = BaseModel::toMap();
  out.insert(QStringLiteral("content"), content);
  out.insert(QStringLiteral("sender"), sender);
  out.insert(QStringLiteral("messageType"), records::variantOf(messageType));
  out.insert(QStringLiteral("photoIds"), photoIds);
  // Unlike the JSON form, the map holds metadata as a Json value and keeps the key even when it is
  // empty.
  out.insert(QStringLiteral("metadata"), QVariant::fromValue(metadata));
  return out;
}

LinkedProjectSummary LinkedProjectSummary::fromJson(const Json& json) {
  json::requireObject(json, "LinkedProjectSummary");
  LinkedProjectSummary s;
  s.id = json::optionalString(json, "id").value_or(QString());
  s.name = json::optionalString(json, "name").value_or(QString());
  s.description = json::optionalString(json, "description");
  s.category = json::optionalString(json, "category");
  // Status is a plain text here, so an unfamiliar one passes through unchanged and a missing one
  // becomes "".
  s.status = json::optionalString(json, "status").value_or(QString());
  s.createdAt = dateOrNowMessage(json, "createdAt");
  s.updatedAt = dateOrNowMessage(json, "updatedAt");
  return s;
}

Json LinkedProjectSummary::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["name"] = name.toStdString();
  json::putString(out, "description", description);
  json::putString(out, "category", category);
  out["status"] = status.toStdString();
  out["createdAt"] = createdAt.toUtc().toIso8601().toStdString();
  out["updatedAt"] = updatedAt.toUtc().toIso8601().toStdString();
  return out;
}

}  // namespace brenk
