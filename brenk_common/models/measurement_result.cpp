/*
 * Reads and writes single measurements and the outcome of a whole measuring pass, which holds a
 * list of them along with annotations and an optional PDF page. Both readers take their dates
 * through the same helper and fall back to one shared id counter when the JSON has no id. The pass
 * builds its JSON and field map on top of the base class, while a single measurement puts together
 * its own.
 */
#include "brenk_common/models/measurement_result.h"

#include "brenk_common/models/annotation.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/json_readers.h"
#include "brenk_common/models/record_links.h"
#include "brenk_common/utils/clock.h"

namespace brenk {

namespace {

// An unset value becomes an invalid QVariant, which lets a map keep the key while showing that
// there is no value.
QVariant optMeasurementResult(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant optMeasurementResult(const std::optional<qint64>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant optMeasurementResult(const std::optional<bool>& v) { return v ? QVariant(*v) : QVariant(); }

// Neither reader in this file calls a common base reader, so the three dates are filled in here; a
// field added to the base class needs its own line in each reader.
void readPlainDates(BaseModel& r, const Json& json) {
  r.createdAt = SkeletonModel::parseDateTime(json::optionalString(json, "createdAt"));
  r.updatedAt = SkeletonModel::parseDateTime(json::optionalString(json, "updatedAt"));
  r.deletedAt = SkeletonModel::parseDateTime(json::optionalString(json, "deletedAt"));
}

// The camelCase key, else (when absent or null) its snake_case twin.
std::optional<QString> textEither(const Json& json, const char* camel, const char* snake) {
  // Tests whether a value is there, not what it is: an empty camelCase text wins over a filled
  // snake_case one.
  if (auto v = json::optionalString(json, camel)) return v;
  return json::optionalString(json, snake);
}
std::optional<qint64> intEither(const Json& json, const char* camel, const char* snake) {
  // Zero counts as a value, so overallConfidence 0 beside overall_confidence 80 gives 0.
  if (auto v = json::optionalInt(json, camel)) return v;
  return json::optionalInt(json, snake);
}

}  // namespace

QString nextMeasurementResultId() {
  static qint64 last = 0;
  qint64 ms = Clock::global().now().millisecondsSinceEpoch();
  // Keeps ids rising even when the clock stands still or goes back. With last at 1000, a reading
  // of 1000 gives 1001, and a following reading of 900 gives 1002.
  if (ms <= last) ms = last + 1;
  last = ms;
  return QString::number(ms);
}

// ---- MeasurementResult

MeasurementResult MeasurementResult::fromJson(const Json& json) {
  json::requireObject(json, "measurement");
  MeasurementResult r;
  const auto id = json::optionalString(json, "id");
  // Only an absent or null id is replaced; an empty text is kept as the id.
  r.id = id ? *id : nextMeasurementResultId();
  r.confidence = json::optionalTruncatedInt(json, "confidence");
  r.name = json::optionalString(json, "name");
  r.width = json::optionalDouble(json, "width");
  r.height = json::optionalDouble(json, "height");
  r.depth = json::optionalDouble(json, "depth");
  r.area = json::optionalDouble(json, "area");
  r.volume = json::optionalDouble(json, "volume");
  r.perimeter = json::optionalDouble(json, "perimeter");
  r.edgeLengths = json::optionalNumberList(json, "edgeLengths");
  r.explanation = json::optionalString(json, "explanation");
  readPlainDates(r, json);
  const auto type = json::optionalString(json, "type");
  // The presence of both keys decides, not their values, so a null name still selects the named
  // form and leaves the description empty.
  if (json.contains("name") && json.contains("explanation")) {
    // The measure with the most dimensions wins. With width 2, area 6 and volume 3 the result is a
    // 3d_object of 3 m³; without the volume it is a 2d_surface of 6 m².
    if (r.volume) {
      r.type = QStringLiteral("3d_object");
      r.value = *r.volume;
      r.unit = QStringLiteral("m³");
    } else if (r.area) {
      r.type = QStringLiteral("2d_surface");
      r.value = *r.area;
      r.unit = QStringLiteral("m²");
    } else if (r.width) {
      r.type = QStringLiteral("linear");
      r.value = *r.width;
      r.unit = QStringLiteral("m");
    } else {
      // Reached also when only height, depth or perimeter is given, since none of these supplies
      // the value.
      r.type = QStringLiteral("unknown");
      r.value = 0.0;
      r.unit = QStringLiteral("m");
    }
    // A given type replaces only the derived kind; value and unit stay as worked out above. Type
    // "wall" with area 6 gives "wall", 6 and m².
    if (type) r.type = *type;
    r.description = r.name.value_or(QString());
  } else {
    // In the plain form an absent type or unit keeps the class default, "linear" or "cm", and an
    // absent value reads as 0.
    if (type) r.type = *type;
    r.description = json::optionalString(json, "description").value_or(QString());
    r.value = json::optionalDouble(json, "value").value_or(0.0);
    if (auto unit = json::optionalString(json, "unit")) r.unit = *unit;
  }
  return r;
}

Json MeasurementResult::toJson() const {
  // Starts from an empty object rather than the base class output, which would bring in fields
  // this form does not carry. As the id is not written, reading the result back gives the
  // measurement a new one.
  Json out = Json::object();
  out["type"] = type.toStdString();
  out["description"] = description.toStdString();
  out["value"] = value;
  out["unit"] = unit.toStdString();
  json::putValue(out, "confidence", confidence);
  json::putString(out, "name", name);
  json::putValue(out, "width", width);
  json::putValue(out, "height", height);
  json::putValue(out, "depth", depth);
  json::putValue(out, "area", area);
  json::putValue(out, "volume", volume);
  json::putValue(out, "perimeter", perimeter);
  if (edgeLengths) out["edgeLengths"] = json::fromDoubleList(*edgeLengths);
  json::putString(out, "explanation", explanation);
  json::putDateTimeAsHeld(out, "createdAt", createdAt);
  json::putDateTimeAsHeld(out, "updatedAt", updatedAt);
  json::putDateTimeAsHeld(out, "deletedAt", deletedAt);
  return out;
}

FieldMap MeasurementResult::toMap() const {
  FieldMap out{{QStringLiteral("id"), id},
               {QStringLiteral("type"), type},
               {QStringLiteral("description"), description},
               {QStringLiteral("value"), value},
               {QStringLiteral("unit"), unit}};
  // Unset measures are left out of the map altogether, so a reader must test for the key.
  // ImageMeasurementResult::toMap keeps such keys with an invalid value instead.
  if (confidence) out.insert(QStringLiteral("confidence"), *confidence);
  if (name) out.insert(QStringLiteral("name"), *name);
  if (width) out.insert(QStringLiteral("width"), *width);
  if (height) out.insert(QStringLiteral("height"), *height);
  if (depth) out.insert(QStringLiteral("depth"), *depth);
  if (area) out.insert(QStringLiteral("area"), *area);
  if (volume) out.insert(QStringLiteral("volume"), *volume);
  if (explanation) out.insert(QStringLiteral("explanation"), *explanation);
  mapTimestamps(out);
  return out;
}

// ---- ImageMeasurementResult

ImageMeasurementResult ImageMeasurementResult::fromJson(const Json& json) {
  json::requireObject(json, "measurement result");
  ImageMeasurementResult r;
  const auto id = json::optionalString(json, "id");
  r.id = id ? *id : nextMeasurementResultId();
  // Without a "method" text the class default stays.
  if (auto m = json::optionalString(json, "method")) r.method = *m;
  r.overallConfidence = intEither(json, "overallConfidence", "overall_confidence");
  r.totalMeasurements = intEither(json, "totalMeasurements", "total_measurements");
  r.analysisSummary = textEither(json, "analysisSummary", "analysis_summary");
  const Json* scale = json::optionalObject(json, "scale_reference");
  r.scaleReferenceDetected = json::optionalBool(json, "scaleReferenceDetected");
  // The nested scale reference only fills gaps, and the test is on the optional, not on the
  // boolean inside it. A top-level false therefore stands even if the nested object says true. The
  // type, value, confidence and description below follow the same order.
  if (!r.scaleReferenceDetected && scale) r.scaleReferenceDetected = json::optionalBool(*scale, "detected");
  r.scaleReferenceType = json::optionalString(json, "scaleReferenceType");
  if (!r.scaleReferenceType && scale) r.scaleReferenceType = json::optionalString(*scale, "type");
  r.scaleReferenceValue = json::optionalString(json, "scaleReferenceValue");
  if (!r.scaleReferenceValue && scale) r.scaleReferenceValue = json::optionalString(*scale, "value");
  r.scaleReferenceConfidence = json::optionalInt(json, "scaleReferenceConfidence");
  if (!r.scaleReferenceConfidence && scale) r.scaleReferenceConfidence = json::optionalInt(*scale, "confidence");
  r.scaleReferenceDescription = json::optionalString(json, "scaleReferenceDescription");
  if (!r.scaleReferenceDescription && scale) {
    r.scaleReferenceDescription = json::optionalString(*scale, "description");
  }
  r.measurements = records::readRecords<MeasurementResult>(json, "measurements");
  r.annotations = json::readList<std::shared_ptr<Annotation>>(
      json, "annotations", [](const Json& e) { return Annotation::fromJson(e); });
  r.rawAIResponse = json::optionalString(json, "rawAIResponse");
  const Json* page = json::optionalObject(json, "pdfPage");
  r.pdfPageId = json::optionalString(json, "pdfPageId");
  // The id inside the page object serves when "pdfPageId" is absent or null; a separate
  // "pdfPageId" wins over it.
  if (!r.pdfPageId && page) r.pdfPageId = json::optionalString(*page, "id");
  if (const Json* withId = json::objectWithId(json, "pdfPage")) {
    // The page record is built apart from the page id, so pdfPageId can be set while pdfPage is
    // null.
    r.pdfPage = std::make_shared<PDFPage>(PDFPage::fromJson(*withId));
  }
  r.source = json::optionalString(json, "source");
  // The status is touched only when the JSON has one, so the value the object was built with stays
  // otherwise.
  if (auto status = json::optionalString(json, "status")) r.status = processingStatusFromString(status);
  r.errorMessage = json::optionalString(json, "errorMessage");
  readPlainDates(r, json);
  return r;
}

Json ImageMeasurementResult::toJson() const {
  // The base class writes its own fields first, and the lines below add to that object; a key used
  // in both would take the value set here.
  Json out = BaseModelWithStatus::toJson();
  out["method"] = method.toStdString();
  json::putValue(out, "overallConfidence", overallConfidence);
  json::putValue(out, "totalMeasurements", totalMeasurements);
  json::putString(out, "analysisSummary", analysisSummary);
  json::putValue(out, "scaleReferenceDetected", scaleReferenceDetected);
  json::putString(out, "scaleReferenceType", scaleReferenceType);
  json::putString(out, "scaleReferenceValue", scaleReferenceValue);
  json::putValue(out, "scaleReferenceConfidence", scaleReferenceConfidence);
  json::putString(out, "scaleReferenceDescription", scaleReferenceDescription);
  records::putRecords(out, "measurements", measurements);
  records::putRecords(out, "annotations", annotations);
  json::putString(out, "rawAIResponse", rawAIResponse);
  json::putString(out, "pdfPageId", pdfPageId);
  if (pdfPage) out["pdfPage"] = pdfPage->toJson();
  json::putString(out, "source", source);
  return out;
}

FieldMap ImageMeasurementResult::toMap() const {
  FieldMap out = BaseModelWithStatus::toMap();
  out.insert(QStringLiteral("method"), method);
  // Every key below is inserted even when its field is unset, so a reader checks the value's
  // validity rather than the key's presence.
  out.insert(QStringLiteral("overallConfidence"), optMeasurementResult(overallConfidence));
  out.insert(QStringLiteral("totalMeasurements"), optMeasurementResult(totalMeasurements));
  out.insert(QStringLiteral("analysisSummary"), optMeasurementResult(analysisSummary));
  out.insert(QStringLiteral("scaleReferenceDetected"), optMeasurementResult(scaleReferenceDetected));
  out.insert(QStringLiteral("scaleReferenceType"), optMeasurementResult(scaleReferenceType));
  out.insert(QStringLiteral("scaleReferenceValue"), optMeasurementResult(scaleReferenceValue));
  out.insert(QStringLiteral("scaleReferenceConfidence"), optMeasurementResult(scaleReferenceConfidence));
  out.insert(QStringLiteral("scaleReferenceDescription"), optMeasurementResult(scaleReferenceDescription));
  // The lists travel as typed values, so a reader must ask the QVariant for exactly the list type
  // declared as a metatype in the header.
  out.insert(QStringLiteral("measurements"), QVariant::fromValue(measurements));
  out.insert(QStringLiteral("annotations"), QVariant::fromValue(annotations));
  out.insert(QStringLiteral("rawAIResponse"), optMeasurementResult(rawAIResponse));
  out.insert(QStringLiteral("pdfPageId"), optMeasurementResult(pdfPageId));
  // A null page becomes an invalid QVariant, not a valid one holding a null pointer.
  out.insert(QStringLiteral("pdfPage"), pdfPage ? QVariant::fromValue(pdfPage) : QVariant());
  out.insert(QStringLiteral("source"), optMeasurementResult(source));
  return out;
}

}  // namespace brenk
