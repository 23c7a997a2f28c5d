/*
 * Implements the common base of the service records: identity, timestamps, processing status, and
 * the ways fields are looked up, updated, mapped and written. A lookup by key climbs from the
 * derived class to SkeletonModel, and only there is the whole map built. writeJson falls back on
 * toJson, so a class that overrides only toJson can still be written as text. The read helpers
 * fill a record from a full object, while updateFromJson touches only what the object carries,
 * each class calling its parent first.
 */
#include "brenk_common/models/record_base.h"

#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/json_writer.h"

#include <QDebug>
#include <optional>
#include <utility>

namespace brenk {

namespace {

QVariant optionalVariant(const std::optional<DateTime>& v) { return v ? QVariant::fromValue(*v) : QVariant(); }

// A present key whose value is text or null; other kinds raise TypeError.
std::optional<QString> textOrNull(const Json& map, const char* key) { return json::optionalString(map, key); }

// The status a "status" text reads as. The records of one answer repeat a handful of statuses:
// the last text read on this thread is kept with its status.
ProcessingStatus statusOfText(const QString& text) {
  // Being thread_local, the cached pair needs no lock. Texts A, A, B, A cost three conversions,
  // since only the latest text is kept. The conversion runs before emplace is entered, so if it
  // raises, the old pair stays intact.
  thread_local std::optional<std::pair<QString, ProcessingStatus>> last;
  if (!last || last->first != text) last.emplace(text, processingStatusFromString(text));
  return last->second;
}

}  // namespace

// ---- SkeletonModel

QVariant SkeletonModel::operator[](const QString& key) const {
  try {
    return lookup(key);
  } catch (...) {
    logError(QStringLiteral("Error accessing property %1: %2").arg(key, errorText(std::current_exception())));
    return QVariant();
  }
}

// The id is answered without a map; other keys that reach this point build the full toMap() for
// one value. Asking a QuoteRequest for "notes" fills ten entries, so call toMap() once when
// several fields are needed.
QVariant SkeletonModel::lookup(const QString& key) const {
  if (key == QLatin1String("id")) return id;
  const FieldMap map = toMap();
  return map.value(key);
}

void SkeletonModel::updateFromJson(const Json& map) {
  json::requireObject(map, "record");
  // The id cannot be cleared: a present null raises, because requireString takes only text.
  if (map.contains("id")) id = json::requireString(map, "id");
}

FieldMap SkeletonModel::toMap() const { return FieldMap{{QStringLiteral("id"), id}}; }

bool SkeletonModel::equals(const SkeletonModel& other) const {
  if (this == &other) return true;
  // A record derived straight from SkeletonModel, such as QuoteRequest, does not pass this test,
  // so as `other` it matches only when it is the same object, even if the ids agree.
  if (!other.isBaseModelFamily()) return false;
  return other.id == id;
}

bool SkeletonModel::equalsMap(const Json& map) const {
  if (!map.is_object()) return false;
  auto it = map.find("id");
  // The kind is checked before get, which would throw on a non-text id; here such an id just does
  // not match.
  return it != map.end() && it->is_string() && QString::fromStdString(it->get<std::string>()) == id;
}

bool SkeletonModel::equalsMap(const QVariantMap& map) const {
  auto it = map.constFind(QStringLiteral("id"));
  // The type test keeps toString from converting: a number 7 in the map must not equal the id "7".
  return it != map.constEnd() && it->typeId() == QMetaType::QString && it->toString() == id;
}

std::optional<DateTime> SkeletonModel::parseDateTime(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return DateTime::parse(*text);
}

std::optional<QString> SkeletonModel::formatDateTime(const std::optional<DateTime>& value) {
  if (!value) return std::nullopt;
  return value->toUtc().toIso8601();
}

void SkeletonModel::readId(const Json& json, bool required) {
  json::requireObject(json, "record");
  if (required) {
    id = json::requireString(json, "id");
  } else {
    // Only a missing or null id becomes empty text; an id of another kind, such as a number, still
    // raises.
    id = json::optionalString(json, "id").value_or(QString());
  }
}

// ---- BaseModel

QVariant BaseModel::lookup(const QString& key) const {
  if (key == QLatin1String("createdAt")) return optionalVariant(createdAt);
  if (key == QLatin1String("updatedAt")) return optionalVariant(updatedAt);
  if (key == QLatin1String("deletedAt")) return optionalVariant(deletedAt);
  return SkeletonModel::lookup(key);
}

void BaseModel::updateFromJson(const Json& map) {
  SkeletonModel::updateFromJson(map);
  // contains separates absent from null: {"deletedAt": null} clears that time, {} keeps it. Empty
  // text clears as well, through parseDateTime.
  if (map.contains("createdAt")) createdAt = parseDateTime(textOrNull(map, "createdAt"));
  if (map.contains("updatedAt")) updatedAt = parseDateTime(textOrNull(map, "updatedAt"));
  if (map.contains("deletedAt")) deletedAt = parseDateTime(textOrNull(map, "deletedAt"));
}

FieldMap BaseModel::toMap() const {
  FieldMap out{{QStringLiteral("id"), id}};
  mapTimestamps(out);
  return out;
}

Json BaseModel::toJson() const {
  JsonTreeWriter out;
  out.beginObject();
  writeBaseFields(out);
  out.endObject();
  return out.take();
}

// toJson is virtual, so this default writes the derived class's fields, at the cost of building
// the tree first.
void BaseModel::writeJson(JsonWriter& out) const { out.value(toJson()); }

// Call this from toJson() only in a class that overrides writeJson. With the default writeJson the
// calls would circle from toJson to here, to writeJson and back to toJson without end.
Json BaseModel::treeFromWriteJson() const {
  JsonTreeWriter out;
  writeJson(out);
  return out.take();
}

std::string BaseModel::toJsonText() const {
  JsonTextWriter out;
  writeJson(out);
  return out.take();
}

void BaseModel::writeBaseFields(JsonWriter& out) const {
  out.field("id", id);
  writeTimestamps(out);
}

void BaseModel::writeTimestamps(JsonWriter& out) const {
  out.putDateTime("createdAt", createdAt);
  out.putDateTime("updatedAt", updatedAt);
  out.putDateTime("deletedAt", deletedAt);
}

void BaseModel::readBase(const Json& json, bool idRequired) {
  readId(json, idRequired);
  createdAt = json::optionalDateTime(json, "createdAt");
  updatedAt = json::optionalDateTime(json, "updatedAt");
  deletedAt = json::optionalDateTime(json, "deletedAt");
}

void BaseModel::writeTimestamps(Json& out) const {
  json::putDateTime(out, "createdAt", createdAt);
  json::putDateTime(out, "updatedAt", updatedAt);
  json::putDateTime(out, "deletedAt", deletedAt);
}

// Unset times are left out of the map instead of being added as invalid values; map.value() gives
// an invalid QVariant for them all the same.
void BaseModel::mapTimestamps(FieldMap& out) const {
  if (createdAt) out.insert(QStringLiteral("createdAt"), QVariant::fromValue(*createdAt));
  if (updatedAt) out.insert(QStringLiteral("updatedAt"), QVariant::fromValue(*updatedAt));
  if (deletedAt) out.insert(QStringLiteral("deletedAt"), QVariant::fromValue(*deletedAt));
}

// ---- BaseModelWithStatus

QVariant BaseModelWithStatus::lookup(const QString& key) const {
  if (key == QLatin1String("status")) return status ? QVariant::fromValue(*status) : QVariant();
  if (key == QLatin1String("errorMessage")) return errorMessage ? QVariant(*errorMessage) : QVariant();
  return BaseModel::lookup(key);
}

void BaseModelWithStatus::updateFromJson(const Json& map) {
  BaseModel::updateFromJson(map);
  // A null status is ignored while a null errorMessage clears: {"status": null, "errorMessage":
  // null} keeps the status and drops the error text.
  if (auto text = json::optionalString(map, "status")) status = processingStatusFromString(text);
  if (map.contains("errorMessage")) errorMessage = textOrNull(map, "errorMessage");
}

FieldMap BaseModelWithStatus::toMap() const {
  FieldMap out{{QStringLiteral("id"), id}};
  if (status) out.insert(QStringLiteral("status"), QVariant::fromValue(*status));
  if (errorMessage) out.insert(QStringLiteral("errorMessage"), *errorMessage);
  mapTimestamps(out);
  return out;
}

Json BaseModelWithStatus::toJson() const {
  JsonTreeWriter out;
  out.beginObject();
  writeBaseFieldsWithStatus(out);
  out.endObject();
  return out.take();
}

void BaseModelWithStatus::writeBaseFieldsWithStatus(JsonWriter& out) const {
  // The id is written here and not through writeBaseFields, because status and errorMessage must
  // come between it and the timestamps.
  out.field("id", id);
  if (status) out.field("status", toWire(*status));
  out.putString("errorMessage", errorMessage);
  writeTimestamps(out);
}

void BaseModelWithStatus::readBaseWithStatus(const Json& json, bool idRequired) {
  readBase(json, idRequired);
  if (auto text = json::optionalString(json, "status")) status = statusOfText(*text);
  errorMessage = json::optionalString(json, "errorMessage");
}

}  // namespace brenk
