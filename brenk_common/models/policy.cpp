/*
 * Converts a policy to and from JSON and to a field map. The JSON leaves out what is unset, while
 * the map has an entry for every field, set or not.
 */
#include "brenk_common/models/policy.h"

#include "brenk_common/models/record_links.h"
#include "brenk_common/models/s3_object.h"

namespace brenk {

Policy Policy::fromJson(const Json& json) {
  Policy p;
  p.readBase(json);
  p.name = json::optionalString(json, "name");
  p.description = json::optionalString(json, "description");
  // Each entry becomes an S3Object of its own; one that cannot be read fails the whole policy.
  p.documents = records::readRecords<S3Object>(json, "documents");
  return p;
}

Json Policy::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  json::putString(out, "name", name);
  json::putString(out, "description", description);
  records::putRecords(out, "documents", documents);
  writeTimestamps(out);
  return out;
}

// The base fields are listed by hand, so a new base field needs an entry here too.
FieldMap Policy::toMap() const {
  return FieldMap{
      {QStringLiteral("id"), id},
      {QStringLiteral("name"), records::variantOf(name)},
      {QStringLiteral("description"), records::variantOf(description)},
      {QStringLiteral("documents"), records::variantOf(documents)},
      {QStringLiteral("createdAt"), records::variantOf(createdAt)},
      {QStringLiteral("updatedAt"), records::variantOf(updatedAt)},
      {QStringLiteral("deletedAt"), records::variantOf(deletedAt)},
  };
}

}  // namespace brenk
