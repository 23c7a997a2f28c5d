/*
 * Reads and writes photo records and applies partial updates to a photo already in memory. A full
 * read builds a new record from the whole JSON, while an update goes key by key and leaves alone
 * what the input does not name. Output is streamed through a writer, and the tree form is derived
 * from that stream, so both share one list of keys. The field map and the update keep their own
 * lists, which have to follow when a field is added.
 */
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/utils/json_indexed_keys.h"

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/json_readers.h"
#include "brenk_common/models/record_links.h"
#include "brenk_common/utils/json_writer.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/measurement_result.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/usage.h"

namespace brenk {

namespace {

// Only none gives an invalid QVariant; an empty text still gives a valid one.
QVariant optAssessmentImage(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }

// Elements that are objects with more than one key (a bare {"id"} reference is skipped).
template <typename T>
QList<std::shared_ptr<T>> filteredList(const Json& map, const char* key) {
  // From [{"id":"a"}, {"id":"b","name":"Roof"}, 5] only the second element is kept, and kept
  // elements stay in order. The test counts keys and does not look at their names or values, so
  // {"id":"a","name":null} passes as well.
  QList<std::shared_ptr<T>> out;
  const Json* arr = json::optionalArray(map, key);
  // With no array to read the result is an empty list, which makes updateFromJson clear the list
  // it holds.
  if (!arr) return out;
  for (const Json& e : *arr) {
    if (e.is_object() && e.size() > 1) out.push_back(std::make_shared<T>(T::fromJson(e)));
  }
  return out;
}

}  // namespace

AssessmentImage AssessmentImage::fromJson(const Json& json) {
  // Not used by name again, but it has to be a named local: it then lives until the return, while
  // a temporary would be gone before the first lookup.
  const json::IndexedKeys keys(json);  // dozens of keys are asked for, most absent
  AssessmentImage i;
  i.readBaseWithStatus(json, false);
  i.name = json::optionalString(json, "name");
  i.description = json::optionalString(json, "description");
  i.location = json::optionalString(json, "location");
  i.summary = json::optionalString(json, "summary");
  if (const Json* img = json::optionalObject(json, "image")) i.image = std::make_shared<S3Object>(S3Object::fromJson(*img));
  i.isChecked = json::optionalBool(json, "isChecked");
  i.damageItems = records::readRecords<DamageItem>(json, "damageItems");
  i.lineItems = records::readRecords<LineItem>(json, "lineItems");
  // Builds a new Assessment from the nested JSON, so changes made to it do not reach the
  // assessment whose list holds this photo.
  if (const Json* a = json::optionalObject(json, "assessment")) {
    i.assessment = std::make_shared<Assessment>(Assessment::fromJson(*a));
  }
  i.usages = records::readRecords<Usage>(json, "usages");
  i.imageMeasurementResults = records::readRecords<ImageMeasurementResult>(json, "imageMeasurementResults");
  i.authenticity = json::optionalDouble(json, "authenticity");
  return i;
}

// Names no fields itself; a key added to writeJson appears in the tree too.
Json AssessmentImage::toJson() const { return treeFromWriteJson(); }

// Keys are written in the order of the calls, inherited fields first. Each put has to stay between
// beginObject and endObject, since those two delimit the record.
void AssessmentImage::writeJson(JsonWriter& out) const {
  out.beginObject();
  writeBaseFieldsWithStatus(out);
  out.putString("name", name);
  out.putString("location", location);
  out.putString("description", description);
  out.putString("summary", summary);
  records::putRecord(out, "image", image);
  // Uses valueOrNull where authenticity uses putValue, so an unset flag still goes out, as null.
  out.valueOrNull("isChecked", isChecked);
  records::putRecords(out, "damageItems", damageItems);
  records::putRecords(out, "lineItems", lineItems);
  records::putRecord(out, "assessment", assessment);
  records::putRecords(out, "usages", usages);
  records::putRecords(out, "imageMeasurementResults", imageMeasurementResults);
  out.putValue("authenticity", authenticity);
  out.endObject();
}

// Every key is inserted even without a value, so contains() on the map does not tell whether a
// field is set.
FieldMap AssessmentImage::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  out.insert(QStringLiteral("name"), optAssessmentImage(name));
  out.insert(QStringLiteral("description"), optAssessmentImage(description));
  out.insert(QStringLiteral("location"), optAssessmentImage(location));
  out.insert(QStringLiteral("summary"), optAssessmentImage(summary));
  out.insert(QStringLiteral("image"), image ? QVariant::fromValue(image) : QVariant());
  out.insert(QStringLiteral("isChecked"), isChecked ? QVariant(*isChecked) : QVariant());
  out.insert(QStringLiteral("damageItems"), QVariant::fromValue(damageItems));
  out.insert(QStringLiteral("lineItems"), QVariant::fromValue(lineItems));
  out.insert(QStringLiteral("assessment"), assessment ? QVariant::fromValue(assessment) : QVariant());
  out.insert(QStringLiteral("usages"), QVariant::fromValue(usages));
  out.insert(QStringLiteral("imageMeasurementResults"), QVariant::fromValue(imageMeasurementResults));
  out.insert(QStringLiteral("authenticity"), authenticity ? QVariant(*authenticity) : QVariant());
  return out;
}

// The contains() tests separate "not sent" from "sent without a value". With {"summary":"Cracked"}
// only the summary among these fields changes and the name stays; a name key that is present but
// yields no text resets the name to none.
void AssessmentImage::updateFromJson(const Json& map) {
  BaseModelWithStatus::updateFromJson(map);
  if (map.contains("name")) name = json::optionalString(map, "name");
  if (map.contains("location")) location = json::optionalString(map, "location");
  if (map.contains("description")) description = json::optionalString(map, "description");
  if (map.contains("summary")) summary = json::optionalString(map, "summary");
  if (map.contains("isChecked")) isChecked = json::optionalBool(map, "isChecked");
  // Has no contains() test, so an update can replace the image but not remove it. The new S3Object
  // is not merged with the old one: what its JSON leaves out is not carried over.
  if (const Json* img = json::optionalObject(map, "image")) image = std::make_shared<S3Object>(S3Object::fromJson(*img));
  // Replaces the whole list and does not merge by id. An update listing only bare references, such
  // as [{"id":"a"}], therefore leaves the list empty.
  if (map.contains("damageItems")) damageItems = filteredList<DamageItem>(map, "damageItems");
  if (map.contains("lineItems")) lineItems = filteredList<LineItem>(map, "lineItems");
  if (map.contains("usages")) usages = filteredList<Usage>(map, "usages");
  if (map.contains("imageMeasurementResults")) {
    imageMeasurementResults = filteredList<ImageMeasurementResult>(map, "imageMeasurementResults");
  }
  if (const Json* a = json::optionalObject(map, "assessment")) {
    assessment = std::make_shared<Assessment>(Assessment::fromJson(*a));
  }
  // Accepts 87.5 and the text "87.5" alike, whereas fromJson reads this field with the plain
  // number reader.
  if (map.contains("authenticity")) authenticity = json::numberOrDecimalText(map, "authenticity");
}

}  // namespace brenk
