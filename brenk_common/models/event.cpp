/*
 * Reads claims and their evidence photos from JSON, writes them back and lays them out as field
 * maps. Nested records, such as the property of a claim or the stored image of a photo, go through
 * the shared record helpers. The conversions list their members by hand under matching keys, so a
 * new member has to be added to fromJson, toJson and toMap. Two members carry JSON inside a text:
 * a photo's metadata is decoded on reading and turned back into text on writing, while a claim's
 * extracted details stay text until extractedDetailsMap is called.
 */
#include "brenk_common/models/event.h"
#include "brenk_common/models/record_links.h"

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/s3_object.h"

namespace brenk {

namespace {

// A JSON object, or a text holding one; every other value gives an empty object.
Json decodeObject(const Json* value) {
  if (!value) return Json::object();
  if (value->is_object()) return *value;
  if (value->is_string()) {
    try {
      // Only the text of an object is accepted: {"a":1} is decoded, while [1] parses but falls
      // through to the empty object. A text that does not parse raises an Error, which is
      // swallowed below with the same result.
      Json decoded = json::parse(value->get_ref<const std::string&>());
      if (decoded.is_object()) return decoded;
    } catch (const Error&) {
    }
  }
  return Json::object();
}

// A number, or a text spelling one (none when it does not); null gives none; other kinds raise.
std::optional<double> score(const Json& json, std::string_view key) {
  const Json* v = json::find(json, key);
  // Text is picked out first because optionalDouble does not take it; "0.8" goes this way and
  // gives 0.8.
  if (v && v->is_string()) return json::lenientDouble(json, key);
  return json::optionalDouble(json, key);
}

}  // namespace

// ---- ClaimPhoto

ClaimPhoto ClaimPhoto::fromJson(const Json& json) {
  json::requireObject(json, "images");
  ClaimPhoto p;
  // Takes an object as well as the text that toJson writes, so a written photo reads back with the
  // same metadata.
  p.metadata = decodeObject(json::find(json, "metadata"));
  p.readBaseWithStatus(json, /*idRequired=*/false);
  p.name = json::optionalString(json, "name");
  p.description = json::optionalString(json, "description");
  p.s3Object = records::readRecord<S3Object>(json, "s3Object");
  p.userFeedback = json::optionalString(json, "userFeedback");
  p.isRelevant = json::optionalBool(json, "isRelevant");
  p.qualityScore = score(json, "qualityScore");
  p.relevanceScore = score(json, "relevanceScore");
  return p;
}

Json ClaimPhoto::toJson() const {
  Json out = BaseModelWithStatus::toJson();
  json::putString(out, "name", name);
  json::putString(out, "description", description);
  records::putRecord(out, "s3Object", s3Object);
  json::putString(out, "userFeedback", userFeedback);
  json::putValue(out, "isRelevant", isRelevant);
  json::putValue(out, "qualityScore", qualityScore);
  json::putValue(out, "relevanceScore", relevanceScore);
  // Empty metadata is left out, and a missing key reads back as an empty object, so nothing is
  // lost.
  if (!metadata.empty()) out["metadata"] = metadata.dump();
  return out;
}

FieldMap ClaimPhoto::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  out.insert(QStringLiteral("name"), records::variantOf(name));
  out.insert(QStringLiteral("description"), records::variantOf(description));
  out.insert(QStringLiteral("s3Object"), records::variantOf(s3Object));
  out.insert(QStringLiteral("userFeedback"), records::variantOf(userFeedback));
  out.insert(QStringLiteral("isRelevant"), records::variantOf(isRelevant));
  out.insert(QStringLiteral("qualityScore"), records::variantOf(qualityScore));
  out.insert(QStringLiteral("relevanceScore"), records::variantOf(relevanceScore));
  // The map holds the Json object itself, not the text that toJson writes.
  out.insert(QStringLiteral("metadata"), QVariant::fromValue(metadata));
  return out;
}

QString ClaimPhoto::displayName() const {
  if (name) return *name;
  if (s3Object) {
    const QString& key = s3Object->key;
    // For "claims/7/roof.jpg" the last "/" is at 8, so the text from 9 on, "roof.jpg", is
    // returned. Without a "/" lastIndexOf gives -1 and the whole key is returned; a key ending in
    // "/" gives an empty name.
    return key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
  }
  return QStringLiteral("Evidence Photo");
}

// ---- Event

Event Event::fromJson(const Json& json) {
  Event e;
  e.readBaseWithStatus(json);
  e.name = json::optionalString(json, "name");
  e.claimNumber = json::optionalString(json, "claimNumber");
  // eventTypeFromString turns none into property, so it is called only when a word is there.
  // Without this check a claim with no type would become a property claim.
  if (auto type = json::optionalString(json, "eventType")) e.eventType = eventTypeFromString(type);
  e.dateOfClaim = json::optionalDateTime(json, "dateOfClaim");
  e.dateOfLoss = json::optionalDateTime(json, "dateOfLoss");
  e.dateOfMakeSafe = json::optionalDateTime(json, "dateOfMakeSafe");
  e.isMakeSafe = json::optionalBool(json, "isMakeSafe");
  e.weather = json::optionalString(json, "weather");
  e.description = json::optionalString(json, "description");
  e.incidentType = json::optionalString(json, "incidentType");
  e.claimSummary = json::optionalString(json, "claimSummary");
  e.extractedDetails = json::optionalString(json, "extractedDetails");
  // Checked in the same way as eventType, so a missing step stays unset.
  if (auto step = json::optionalString(json, "currentStep")) e.currentStep = claimStepFromString(step);
  e.property = records::readRecord<Property>(json, "property");
  e.assessments = records::readRecords<Assessment>(json, "assessments");
  e.images = records::readRecords<ClaimPhoto>(json, "images");
  e.documents = records::readRecords<S3Object>(json, "documents");
  return e;
}

Json Event::toJson() const {
  Json out = BaseModelWithStatus::toJson();
  json::putString(out, "name", name);
  json::putString(out, "claimNumber", claimNumber);
  // An unset type writes no key, which fromJson reads back as unset.
  if (eventType) out["eventType"] = toWire(*eventType).toStdString();
  json::putDateTime(out, "dateOfClaim", dateOfClaim);
  json::putDateTime(out, "dateOfLoss", dateOfLoss);
  json::putDateTime(out, "dateOfMakeSafe", dateOfMakeSafe);
  json::putValue(out, "isMakeSafe", isMakeSafe);
  json::putString(out, "weather", weather);
  json::putString(out, "description", description);
  json::putString(out, "incidentType", incidentType);
  json::putString(out, "claimSummary", claimSummary);
  json::putString(out, "extractedDetails", extractedDetails);
  if (currentStep) out["currentStep"] = toWire(*currentStep).toStdString();
  records::putRecord(out, "property", property);
  records::putRecords(out, "assessments", assessments);
  records::putRecords(out, "images", images);
  records::putRecords(out, "documents", documents);
  return out;
}

FieldMap Event::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  out.insert(QStringLiteral("name"), records::variantOf(name));
  out.insert(QStringLiteral("claimNumber"), records::variantOf(claimNumber));
  // Passes on the enum value, not the wire word that toJson writes; the same holds for currentStep
  // below.
  out.insert(QStringLiteral("eventType"), records::variantOf(eventType));
  out.insert(QStringLiteral("dateOfClaim"), records::variantOf(dateOfClaim));
  out.insert(QStringLiteral("dateOfLoss"), records::variantOf(dateOfLoss));
  out.insert(QStringLiteral("dateOfMakeSafe"), records::variantOf(dateOfMakeSafe));
  out.insert(QStringLiteral("isMakeSafe"), records::variantOf(isMakeSafe));
  out.insert(QStringLiteral("weather"), records::variantOf(weather));
  out.insert(QStringLiteral("description"), records::variantOf(description));
  out.insert(QStringLiteral("incidentType"), records::variantOf(incidentType));
  out.insert(QStringLiteral("claimSummary"), records::variantOf(claimSummary));
  out.insert(QStringLiteral("extractedDetails"), records::variantOf(extractedDetails));
  out.insert(QStringLiteral("currentStep"), records::variantOf(currentStep));
  out.insert(QStringLiteral("property"), records::variantOf(property));
  out.insert(QStringLiteral("assessments"), records::variantOf(assessments));
  out.insert(QStringLiteral("images"), records::variantOf(images));
  out.insert(QStringLiteral("documents"), records::variantOf(documents));
  out.insert(QStringLiteral("createdAt"), records::variantOf(createdAt));
  out.insert(QStringLiteral("updatedAt"), records::variantOf(updatedAt));
  out.insert(QStringLiteral("deletedAt"), records::variantOf(deletedAt));
  return out;
}

Json Event::extractedDetailsMap() const {
  if (!extractedDetails || extractedDetails->isEmpty()) return Json::object();
  // Wrapping the text in a Json string sends it through the text branch of decodeObject, so
  // malformed text does not raise here. The result is a separate value: changing it leaves
  // extractedDetails as it was.
  const Json text = extractedDetails->toStdString();
  return decodeObject(&text);
}

}  // namespace brenk
