/*
 * Reads a measurement link from JSON and writes it back under the same keys, leaving unset
 * optional fields out of the output.
 */
#include "brenk_common/models/measurement_ref.h"

#include "brenk_common/models/json_readers.h"

namespace brenk {

MeasurementRef MeasurementRef::fromJson(const Json& json) {
  json::requireObject(json, "measurement reference");
  MeasurementRef r;
  // An absent or null annotation id reads as "", since this field cannot be unset. toJson writes
  // the key even then, so a link without the id comes back out with an empty one.
  r.annotationId = json::optionalString(json, "annotationId").value_or(QString());
  r.label = json::optionalString(json, "label");
  r.resultId = json::optionalString(json, "resultId");
  r.source = json::optionalString(json, "source");
  r.pageId = json::optionalString(json, "pageId");
  r.pageNumber = json::optionalTruncatedInt(json, "pageNumber");
  r.fileId = json::optionalString(json, "fileId");
  r.imageId = json::optionalString(json, "imageId");
  // Value and unit are read independently: no unit is assumed for a value that comes without one.
  r.value = json::optionalDouble(json, "value");
  r.unit = json::optionalString(json, "unit");
  return r;
}

Json MeasurementRef::toJson() const {
  Json out = Json::object();
  out["annotationId"] = annotationId.toStdString();
  json::putString(out, "label", label);
  json::putString(out, "resultId", resultId);
  json::putString(out, "source", source);
  json::putString(out, "pageId", pageId);
  json::putValue(out, "pageNumber", pageNumber);
  json::putString(out, "fileId", fileId);
  json::putString(out, "imageId", imageId);
  json::putValue(out, "value", value);
  json::putString(out, "unit", unit);
  return out;
}

}  // namespace brenk
