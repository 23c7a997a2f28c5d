/*
 * Moves a stored-object record between JSON, the field map and its C++ members, and applies
 * partial updates to it. Reading checks the identity values before it builds the record, so a
 * record returned by fromJson has had its id and key present and its bucket non-empty. Reading,
 * writing and updating share the same key names, which lets the output of toJson on one record
 * serve as the update of another. The loaded bytes take no part in these conversions.
 */
#include "brenk_common/models/s3_object.h"

#include "brenk_common/config.h"

namespace brenk {

namespace {

QString receivedS3Json(const Json& json) { return QString::fromUtf8(json::dump(json)); }

// An unset optional becomes an invalid QVariant, so toMap keeps the key and shows that the value
// is missing.
QVariant optS3Object(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant optS3Object(const std::optional<qint64>& v) { return v ? QVariant(*v) : QVariant(); }

}  // namespace

S3Object S3Object::fromJson(const Json& json) {
  if (json.is_null()) throw ArgumentError(QStringLiteral("S3Object JSON cannot be null"));
  json::requireObject(json, "S3Object");
  const auto id = json::optionalString(json, "id");
  const auto bucketValue = json::optionalString(json, "bucket");
  const auto key = json::optionalString(json, "key");
  // The three reads above come first, so a value of the wrong kind is reported before a missing
  // one: a numeric "bucket" raises its kind error even when "id" is absent too.
  if (!id) throw ArgumentError(QStringLiteral("S3Object id cannot be null. Received JSON: ") + receivedS3Json(json));
  if (!key) throw ArgumentError(QStringLiteral("S3Object key cannot be null. Received JSON: ") + receivedS3Json(json));
  // The fallback replaces only an absent or null bucket. An empty text stays empty and fails the
  // next check, even when Config::bucket() holds a name.
  const QString bucket = bucketValue.value_or(Config::bucket());
  if (bucket.isEmpty()) {
    // All three values go in through one arg call, so a "%1" inside the received JSON stays as it
    // is.
    throw ArgumentError(QStringLiteral("S3Object bucket cannot be null or empty. Database bucket: %1, Config.bucket: "
                                       "%2. Received JSON: %3")
                            .arg(bucketValue ? *bucketValue : QStringLiteral("null"), Config::bucket(), receivedS3Json(json)));
  }
  S3Object o;
  // The local id above serves only the null check; the member is left to readBase.
  o.readBase(json);
  o.bucket = bucket;
  o.key = *key;
  o.url = json::optionalString(json, "url");
  o.contentType = json::optionalString(json, "contentType");
  o.fileHash = json::optionalString(json, "fileHash");
  o.size = json::optionalInt(json, "size");
  o.totalPages = json::optionalInt(json, "totalPages");
  o.sourceFileId = json::optionalString(json, "sourceFileId");
  o.pageIndex = json::optionalInt(json, "pageIndex");
  return o;
}

Json S3Object::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["bucket"] = bucket.toStdString();
  out["key"] = key.toStdString();
  json::putString(out, "url", url);
  json::putString(out, "contentType", contentType);
  json::putString(out, "fileHash", fileHash);
  json::putValue(out, "size", size);
  json::putValue(out, "totalPages", totalPages);
  json::putString(out, "sourceFileId", sourceFileId);
  json::putValue(out, "pageIndex", pageIndex);
  writeTimestamps(out);
  return out;
}

FieldMap S3Object::toMap() const {
  FieldMap out = BaseModel::toMap();
  out.insert(QStringLiteral("bucket"), bucket);
  out.insert(QStringLiteral("key"), key);
  out.insert(QStringLiteral("url"), optS3Object(url));
  out.insert(QStringLiteral("contentType"), optS3Object(contentType));
  out.insert(QStringLiteral("fileHash"), optS3Object(fileHash));
  out.insert(QStringLiteral("size"), optS3Object(size));
  out.insert(QStringLiteral("totalPages"), optS3Object(totalPages));
  out.insert(QStringLiteral("sourceFileId"), optS3Object(sourceFileId));
  out.insert(QStringLiteral("pageIndex"), optS3Object(pageIndex));
  return out;
}

// For the optional fields a present null clears the value: {"url": null} unsets url, while {}
// leaves it alone. {"key": null} keeps the old key, because the record must go on pointing at an
// object.
void S3Object::updateFromJson(const Json& map) {
  BaseModel::updateFromJson(map);
  if (auto v = json::optionalString(map, "bucket")) bucket = *v;
  if (auto v = json::optionalString(map, "key")) key = *v;
  if (map.contains("url")) url = json::optionalString(map, "url");
  if (map.contains("contentType")) contentType = json::optionalString(map, "contentType");
  if (map.contains("fileHash")) fileHash = json::optionalString(map, "fileHash");
  if (map.contains("size")) size = json::optionalInt(map, "size");
  if (map.contains("totalPages")) totalPages = json::optionalInt(map, "totalPages");
  if (map.contains("sourceFileId")) sourceFileId = json::optionalString(map, "sourceFileId");
  if (map.contains("pageIndex")) pageIndex = json::optionalInt(map, "pageIndex");
}

}  // namespace brenk
